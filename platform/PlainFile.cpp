/*
 * Turns a path into a read-only descriptor in steps: resolve the name, look at the file, open it,
 * and compare what was opened with what was seen. A failing step ends in Refuse; on success the
 * caller owns the descriptor and must close it.
 */
#include "PlainFile.h"

#include "CaseBlindPath.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int Refuse(QString* problem, const QString& why) {
    if (problem)
        *problem = why;
    return -1;
}

// Reads errno, so it has to come before another system call can change it.
QString CannotBeRead() {
    return QStringLiteral("it cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

int OpenPlainFile(const QString& path, QString* problem) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(QFile::encodeName(CaseBlindPath(path)).constData(), nullptr), &std::free);
    if (!resolved)
        return Refuse(problem, errno == ENOENT || errno == ENOTDIR ? QStringLiteral("it does not exist")
                                                                   : CannotBeRead());
    const QString noPlainFile = QStringLiteral("it is no plain file");
    struct stat seen {};
    if (::lstat(resolved.get(), &seen) != 0)
        return Refuse(problem, CannotBeRead());
    if (!S_ISREG(seen.st_mode))
        return Refuse(problem, noPlainFile);
    const int file = ::open(resolved.get(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return Refuse(problem, errno == ELOOP ? noPlainFile : CannotBeRead());
    // Device and inode numbers together name one file, so even another plain file put in its place
    // is refused.
    struct stat opened {};
    if (::fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != seen.st_dev ||
        opened.st_ino != seen.st_ino) {
        ::close(file);
        return Refuse(problem, noPlainFile);
    }
    return file;
}
