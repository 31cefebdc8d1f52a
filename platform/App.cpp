#include "App.h"

#include "InstanceGuard.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <QWidget>

namespace {
QStringList& Arguments() {
    static QStringList arguments;
    return arguments;
}

// Brings every window of the program back from the taskbar or from under other windows.
void ShowWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isHidden())
            continue;
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    }
}
} // namespace

void App::SetArguments(int argc, char** argv) {
    Arguments().clear();
    for (int i = 0; i < argc; ++i)
        Arguments() << QString::fromLocal8Bit(argv[i]);
}

QString App::Path() { return QCoreApplication::applicationDirPath(); }

QString App::EXEName() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

QString App::Command() { return Arguments().mid(1).join(QLatin1Char(' ')); }

bool App::PrevInstance() {
    static const bool previous = [] {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (folder.isEmpty())
            folder = QDir::tempPath();
        auto* guard = new InstanceGuard(folder, EXEName(), QCoreApplication::instance());
        switch (guard->Claim()) {
        case InstanceGuard::Outcome::AnotherRuns:
            return true;
        case InstanceGuard::Outcome::NoGuard:
            QTextStream(stderr) << EXEName()
                                << ": running without the single-instance guard: " << guard->Problem()
                                << '\n';
            return false;
        case InstanceGuard::Outcome::First:
            QObject::connect(guard, &InstanceGuard::WindowWanted, guard, ShowWindows);
            return false;
        }
        return false;
    }();
    return previous;
}
