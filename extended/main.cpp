#include "AppModul.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The same name however the program was started (the command is a lower-case link), and the
    // ID of its desktop entry, so that desktops and sound mixers show it as this program.
    QApplication::setApplicationName(QStringLiteral("Sonteva"));
    QApplication::setDesktopFileName(QStringLiteral("org.tiktavo.Sonteva"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    Sonteva::AppModul::Main();
    return QApplication::exec();
}
