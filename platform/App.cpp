#include "App.h"

#include "InstanceGuard.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <QWidget>
#include <unistd.h>

namespace {
QStringList& Arguments() {
    static QStringList arguments;
    return arguments;
}

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions Others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// True when `folder` is a folder of the user's own that no one else may enter; one that others
// may enter is closed to them first. The problem otherwise.
bool IsPrivateFolder(const QString& folder, QString& problem) {
    const QFileInfo info(folder);
    if (!info.isDir()) {
        problem = QStringLiteral("%1 is no folder").arg(folder);
        return false;
    }
    if (info.ownerId() != ::geteuid()) {
        problem = QStringLiteral("the folder %1 belongs to another user").arg(folder);
        return false;
    }
    if (info.permissions().testAnyFlags(Others) && !QFile::setPermissions(folder, OwnerOnly)) {
        problem = QStringLiteral("the folder %1 cannot be closed to other users").arg(folder);
        return false;
    }
    return true;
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

QString App::Path() {
    return QCoreApplication::applicationDirPath();
}

QString App::EXEName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString App::Command() {
    return Arguments().mid(1).join(QLatin1Char(' '));
}

bool App::PrevInstance() {
    static const bool previous = [] {
        auto unguarded = [](const QString& problem) {
            QTextStream(stderr) << EXEName() << ": running without the single-instance guard: " << problem
                                << '\n';
            return false;
        };
        QString problem;
        const QString folder = InstanceFolder(problem);
        if (folder.isEmpty())
            return unguarded(problem);
        QCoreApplication* application = QCoreApplication::instance();
        auto* guard = new InstanceGuard(folder, EXEName(), application);
        switch (guard->Claim()) {
        case InstanceGuard::Outcome::AnotherRuns:
            return true;
        case InstanceGuard::Outcome::NoGuard:
            return unguarded(guard->Problem());
        case InstanceGuard::Outcome::First:
            break;
        }
        QObject::connect(guard, &InstanceGuard::WindowWanted, guard, ShowWindows);
        // The lock is held while the event loop runs; the guard goes as the loop ends, before
        // the program returns, and takes the lock file and the socket with it.
        QObject::connect(application, &QCoreApplication::aboutToQuit, guard, &QObject::deleteLater);
        return false;
    }();
    return previous;
}

QString App::InstanceFolder(QString& problem) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime, problem))
        return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty()) {
        problem = QStringLiteral("there is no runtime folder and no cache folder");
        return QString();
    }
    if (!QFileInfo::exists(cache)) {
        // Made closed to others from the start, under parents made as usual.
        QDir().mkpath(QFileInfo(cache).path());
        QDir().mkdir(cache, OwnerOnly);
    }
    return IsPrivateFolder(cache, problem) ? cache : QString();
}

void App::ChooseDrawingTransport() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

void App::ChooseWindowSystem(bool staysOnTop) {
    if (!staysOnTop || qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    // The X11 server first; Wayland when it cannot be reached after all.
    if (wayland && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}
