/*
 * Tries the exact name with one lstat and, when that is absent, reads the folder once, keeping the
 * smallest name that matches.
 */
#include "CaseBlindPath.h"

#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {
struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};
} // namespace

QString CaseBlindPath(const QString& path) {
    struct stat status {};
    // lstat looks at a link itself, so a link whose target is missing still counts as existing.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &status) == 0 || errno != ENOENT)
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : path.left(slash + 1);
    const QString wanted = path.mid(slash + 1);
    const std::unique_ptr<DIR, FolderCloser> entries(::opendir(QFile::encodeName(folder).constData()));
    if (wanted.isEmpty() || !entries)
        return path;
    QByteArray chosen;
    while (const dirent* entry = ::readdir(entries.get())) {
        const QByteArray name(entry->d_name);
        // With both drum.wav and DRUM.WAV present, Drum.wav gives DRUM.WAV, since D comes before d
        // in byte order.
        if ((chosen.isEmpty() || name < chosen) &&
            QFile::decodeName(name).compare(wanted, Qt::CaseInsensitive) == 0)
            chosen = name;
    }
    return chosen.isEmpty() ? path : path.left(slash + 1) + QFile::decodeName(chosen);
}
