#include "App.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

QString App::Path() { return QCoreApplication::applicationDirPath(); }

QString App::EXEName() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

QString App::Command() {
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return arguments.join(QLatin1Char(' '));
}

bool App::PrevInstance() {
    static const bool previous = [] {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (folder.isEmpty())
            folder = QDir::tempPath();
        static QLockFile lock(folder + QLatin1Char('/') + EXEName() + QStringLiteral(".instance.lock"));
        lock.setStaleLockTime(0);
        return !lock.tryLock(0);
    }();
    return previous;
}
