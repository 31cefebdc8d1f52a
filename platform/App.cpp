#include "App.h"

#include "InstanceGuard.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QWidget>
#include <pwd.h>
#include <unistd.h>

namespace {
QStringList& Arguments() {
    static QStringList arguments;
    return arguments;
}

// Makes `folder` and the folders above it that are missing, each open to the user alone, but
// only inside a folder of the user's own. False, with the reason in `problem`, otherwise.
bool MakeOwnFolder(const QString& folder, QString& problem) {
    QStringList missing;
    QFileInfo existing(folder);
    while (!existing.exists() && !existing.isRoot()) {
        missing.prepend(existing.absoluteFilePath());
        existing.setFile(existing.absolutePath());
    }
    if (!existing.isDir() || existing.ownerId() != ::geteuid()) {
        problem = QStringLiteral("%1 is no folder of the user's own to make %2 in")
                      .arg(existing.absoluteFilePath(), folder);
        return false;
    }
    for (const QString& next : missing) {
        if (!QDir().mkdir(next, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            problem = QStringLiteral("the folder %1 cannot be made").arg(next);
            return false;
        }
    }
    return true;
}

// The user's cache folder, or an empty text without a home folder.
QString CacheFolder() {
    const QString chosen = qEnvironmentVariable("XDG_CACHE_HOME");
    if (QDir::isAbsolutePath(chosen))
        return chosen;
    const QString home = App::HomeFolder();
    return home.isEmpty() ? QString() : home + QStringLiteral("/.cache");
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

QString App::HomeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        return home;
    const passwd* user = ::getpwuid(::geteuid());
    return user && user->pw_dir && QDir::isAbsolutePath(QFile::decodeName(user->pw_dir))
               ? QFile::decodeName(user->pw_dir)
               : QString();
}

QString App::InstanceFolder(QString& problem) {
    // A runtime folder that others may write in is left as it is and not used.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && InstanceGuard::FolderTrusted(runtime, problem))
        return runtime;
    const QString cache = CacheFolder();
    if (cache.isEmpty()) {
        problem = QStringLiteral("there is no runtime folder of the user's own and no home folder");
        return QString();
    }
    const QString own = cache + QLatin1Char('/') + QCoreApplication::applicationName();
    if (!QFileInfo::exists(own) && !MakeOwnFolder(own, problem))
        return QString();
    return InstanceGuard::FolderTrusted(own, problem) ? own : QString();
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
