// A bare Qt window of Sonteva's size, the yardstick of the start-up benchmark.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(790, 509);
    window.show();
    return QApplication::exec();
}
