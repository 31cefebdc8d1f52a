/*
 * Answers folder queries through Qt; a long path is the absolute path, with symbolic links left
 * unresolved.
 */
#include "SystemFolders.h"

#include <QDir>
#include <QFileInfo>

QString GetWindowsDirectory() { return {}; }

QString GetSystemDirectory() { return {}; }

QString GetTempPath() { return QDir::tempPath() + QLatin1Char('/'); }

QString GetLongPathName(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return {};
    return info.absoluteFilePath();
}
