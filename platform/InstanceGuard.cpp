#include "InstanceGuard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// What the holder of the lock answers to a knock.
constexpr char Answer = '!';
// How long a later start waits before it tries again to reach a holder that does not listen
// yet, having taken the lock a moment ago.
constexpr int RetryMilliseconds = 20;
// How often a start tries to lock a lock file that others keep replacing meanwhile.
constexpr int LockAttempts = 3;
// Requests to connect that may wait for the answering thread.
constexpr int Backlog = 8;

QByteArray Name(const QString& path) {
    return QFile::encodeName(path);
}

// What lstat says of `path`, if it exists.
std::optional<struct stat> Look(const QString& path) {
    struct stat status {};
    if (::lstat(Name(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens the lock file at `path`, made when missing, without waiting and without following a
// link; -1, with the reason in `reason`, unless it is a plain file of the user's own.
int OpenLockFile(const QString& path, QString& reason) {
    const int file =
        ::open(Name(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
               S_IRUSR | S_IWUSR);
    const int error = errno;
    struct stat status {};
    if (file >= 0 && ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
        return file;
    if (file >= 0)
        ::close(file);
    const std::optional<struct stat> seen = Look(path);
    if (seen && seen->st_uid != ::geteuid())
        reason = QStringLiteral("it belongs to another user");
    else if ((seen && !S_ISREG(seen->st_mode)) || error == ELOOP || error == EISDIR)
        reason = QStringLiteral("something that is no lock is in its place");
    else
        reason = SystemError(error);
    return -1;
}
} // namespace

InstanceGuard::InstanceGuard(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent), folder_(folder),
      lockPath_(folder + QLatin1Char('/') + name + QStringLiteral(".instance.lock")),
      socketPath_(folder + QLatin1Char('/') + name + QStringLiteral(".instance")) {}

InstanceGuard::~InstanceGuard() {
    // The server goes as its thread ends; the socket file and the lock file go after it, where
    // they are still the ones this instance made.
    answering_.quit();
    answering_.wait();
    const std::optional<struct stat> socket = Look(socketPath_);
    if (lock_ >= 0 && socket && FileId{socket->st_dev, socket->st_ino} == socketId_)
        ::unlink(Name(socketPath_).constData());
    ReleaseLock();
}

InstanceGuard::Outcome InstanceGuard::Claim() {
    QString reason;
    if (!FolderTrusted(folder_, reason)) {
        problem_ = QStringLiteral("the lock file %1 cannot be used (%2)").arg(lockPath_, reason);
        return Outcome::NoGuard;
    }
    Outcome outcome = TakeLock();
    if (outcome != Outcome::AnotherRuns)
        return outcome;
    switch (Knock()) {
    case Knocked::Answered:
        return outcome;
    case Knocked::NotOurs:
        problem_ = QStringLiteral("the socket %1 is no socket of the user's own").arg(socketPath_);
        return Outcome::NoGuard;
    case Knocked::Silent:
        break;
    }
    // Nobody answered: the holder hangs, or it is gone in a way the lock cannot tell. Its lock
    // file is put aside and a new one is made and locked.
    ::unlink(Name(lockPath_).constData());
    outcome = TakeLock();
    // Another start took it over in the same moment; that one runs now.
    if (outcome == Outcome::AnotherRuns)
        Knock();
    return outcome;
}

bool InstanceGuard::FolderTrusted(const QString& folder, QString& reason) {
    struct stat status {};
    if (::stat(Name(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        reason = QStringLiteral("%1 is no folder").arg(folder);
    else if (status.st_uid != ::geteuid())
        reason = QStringLiteral("the folder %1 belongs to another user").arg(folder);
    else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        reason = QStringLiteral("others may write in the folder %1").arg(folder);
    else
        return true;
    return false;
}

InstanceGuard::Outcome InstanceGuard::TakeLock() {
    QString reason;
    for (int attempt = 0; attempt < LockAttempts; ++attempt) {
        const int file = OpenLockFile(lockPath_, reason);
        if (file < 0)
            break;
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(file);
            if (error == EWOULDBLOCK)
                return Outcome::AnotherRuns;
            reason = SystemError(error);
            break;
        }
        // A start that took the lock over may have put this file aside between the opening and
        // the locking: then the lock is taken anew in the file that has the name now.
        struct stat opened {};
        const std::optional<struct stat> named = Look(lockPath_);
        if (::fstat(file, &opened) == 0 && named && named->st_dev == opened.st_dev &&
            named->st_ino == opened.st_ino) {
            lock_ = file;
            lockId_ = FileId{opened.st_dev, opened.st_ino};
            // For a person who looks: the process that holds the lock.
            const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
            if (::ftruncate(file, 0) == 0 &&
                ::write(file, holder.constData(), holder.size()) == holder.size())
                return Listen() ? Outcome::First : Outcome::NoGuard;
            reason = SystemError(errno);
            ReleaseLock();
            break;
        }
        ::close(file);
        reason = QStringLiteral("it keeps being replaced");
    }
    problem_ = QStringLiteral("the lock file %1 cannot be used (%2)").arg(lockPath_, reason);
    return Outcome::NoGuard;
}

void InstanceGuard::ReleaseLock() {
    if (lock_ < 0)
        return;
    const std::optional<struct stat> named = Look(lockPath_);
    if (named && FileId{named->st_dev, named->st_ino} == lockId_)
        ::unlink(Name(lockPath_).constData());
    ::close(lock_);
    lock_ = -1;
}

bool InstanceGuard::Listen() {
    // The socket is made under a name of its own and then put in place in one step, replacing
    // one that a holder that is gone left behind.
    const QString made = socketPath_ + QLatin1Char('.') + QString::number(QCoreApplication::applicationPid());
    const QByteArray madeName = Name(made);
    auto fail = [&](const QString& reason) {
        problem_ = QStringLiteral("the socket %1 cannot be made (%2)").arg(socketPath_, reason);
        // A lock whose holder cannot answer would only be taken over.
        ReleaseLock();
        return false;
    };
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(std::max(madeName.size(), Name(socketPath_).size())) >=
        sizeof address.sun_path)
        return fail(QStringLiteral("its name is too long"));
    std::memcpy(address.sun_path, madeName.constData(), static_cast<std::size_t>(madeName.size()));
    ::unlink(madeName.constData());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return fail(SystemError(errno));
    struct stat madeStatus {};
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(madeName.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(socket, Backlog) != 0 ||
        ::lstat(madeName.constData(), &madeStatus) != 0 ||
        ::rename(madeName.constData(), Name(socketPath_).constData()) != 0) {
        const int error = errno;
        ::close(socket);
        ::unlink(madeName.constData());
        return fail(SystemError(error));
    }
    socketId_ = FileId{madeStatus.st_dev, madeStatus.st_ino};
    auto server = std::make_unique<QLocalServer>();
    if (!server->listen(socket)) {
        ::close(socket);
        ::unlink(Name(socketPath_).constData());
        return fail(server->errorString());
    }
    QLocalServer* listening = server.get();
    connect(listening, &QLocalServer::newConnection, listening, [this, listening] {
        while (QLocalSocket* knock = listening->nextPendingConnection()) {
            connect(knock, &QLocalSocket::disconnected, knock, &QObject::deleteLater);
            knock->write(&Answer, 1);
            knock->disconnectFromServer();
            emit WindowWanted();
        }
    });
    // Deleted by the thread itself as it ends: nothing has to be posted to it, which a program
    // ending before its event loop ran could not do any more.
    connect(&answering_, &QThread::finished, [listening] { delete listening; });
    server->moveToThread(&answering_);
    answering_.start();
    server.release();
    return true;
}

InstanceGuard::Knocked InstanceGuard::Knock() const {
    const QDeadlineTimer deadline(AnswerMilliseconds);
    do {
        // Only a socket of the user's own is asked; anyone could answer on another.
        const std::optional<struct stat> socket = Look(socketPath_);
        if (socket && (!S_ISSOCK(socket->st_mode) || socket->st_uid != ::geteuid()))
            return Knocked::NotOurs;
        QLocalSocket knock;
        knock.connectToServer(socketPath_);
        if (knock.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            knock.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
            char answer = 0;
            return knock.read(&answer, 1) == 1 && answer == Answer ? Knocked::Answered : Knocked::Silent;
        }
        QThread::msleep(RetryMilliseconds);
    } while (!deadline.hasExpired());
    return Knocked::Silent;
}
