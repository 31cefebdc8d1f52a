/*
 * Sets fonts and colours on widgets; each colour function changes a copy of the widget's palette
 * and sets it back, so that roles it does not name keep their colours.
 */
#include "ControlLook.h"

#include <QWidget>

#include <cmath>

QFont PixelFont(double points, bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    // 12 points give 16 pixels; 10 points give 13.33, rounded to 13.
    font.setPixelSize(static_cast<int>(std::lround(points * 96 / 72)));
    font.setBold(bold);
    return font;
}

void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    // Different kinds of control draw their text with different roles, so all three are set.
    // Without a colour group, each call covers active, inactive and disabled alike.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

void SetDisabledTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, color);
    palette.setColor(QPalette::Disabled, QPalette::Text, color);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, color);
    widget->setPalette(palette);
}

void SetBackground(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Button, color);
    widget->setPalette(palette);
    // A plain child widget otherwise leaves its background unpainted.
    widget->setAutoFillBackground(true);
}

void SetIndicatorFace(QWidget* box) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    box->setPalette(palette);
}
