/*
 * Tries the screens in turn, places the window just inside the first one whose ratio matches, and
 * then asks the window itself for its ratio.
 */
#include "DenseScreens.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

bool MoveToScreen(QWidget* window, qreal ratio) {
    for (QScreen* screen : QApplication::screens()) {
        if (qFuzzyCompare(screen->devicePixelRatio(), ratio)) {
            window->move(screen->geometry().topLeft() + QPoint(40, 40));
            QApplication::processEvents();
            return qFuzzyCompare(window->devicePixelRatio(), ratio);
        }
    }
    return false;
}
