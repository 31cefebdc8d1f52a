#include "InstanceGuard.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <memory>

namespace {
// What the holder of the lock answers to a knock.
constexpr char Answer = '!';
// How long a later start waits before it tries again to reach a holder that does not listen
// yet, having taken the lock a moment ago.
constexpr int RetryMilliseconds = 20;

QString LockProblem(QLockFile::LockError error) {
    switch (error) {
    case QLockFile::PermissionError:
        return QStringLiteral("permission denied");
    case QLockFile::UnknownError:
        return QStringLiteral("the folder cannot hold it");
    case QLockFile::LockFailedError:
        return QStringLiteral("something that is no lock is in its place");
    case QLockFile::NoError:
        break;
    }
    return QString();
}
} // namespace

InstanceGuard::InstanceGuard(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent), lock_(folder + QLatin1Char('/') + name + QStringLiteral(".instance.lock")),
      socketPath_(folder + QLatin1Char('/') + name + QStringLiteral(".instance")) {
    // A lock left by an instance that died is taken over at once.
    lock_.setStaleLockTime(0);
}

InstanceGuard::~InstanceGuard() {
    // The server goes as its thread ends, and takes its socket file with it; the lock file
    // goes with the lock.
    answering_.quit();
    answering_.wait();
}

InstanceGuard::Outcome InstanceGuard::Claim() {
    Outcome outcome = TakeLock();
    if (outcome != Outcome::AnotherRuns || Knock())
        return outcome;
    // Nobody answered: the holder hangs, or it is gone in a way the lock file cannot tell. Its
    // lock is taken over.
    QFile::remove(lock_.fileName());
    outcome = TakeLock();
    // Another start took it over in the same moment; that one runs now.
    if (outcome == Outcome::AnotherRuns)
        Knock();
    return outcome;
}

InstanceGuard::Outcome InstanceGuard::TakeLock() {
    if (lock_.tryLock(0))
        return Listen() ? Outcome::First : Outcome::NoGuard;
    qint64 pid = 0;
    QString host;
    QString program;
    if (lock_.error() == QLockFile::LockFailedError && lock_.getLockInfo(&pid, &host, &program))
        return Outcome::AnotherRuns;
    problem_ = QStringLiteral("the lock file %1 cannot be used (%2)")
                   .arg(lock_.fileName(), LockProblem(lock_.error()));
    return Outcome::NoGuard;
}

bool InstanceGuard::Listen() {
    auto server = std::make_unique<QLocalServer>();
    // Only the holder of the lock gets here, so a socket file left behind is a dead one's.
    QLocalServer::removeServer(socketPath_);
    if (!server->listen(socketPath_)) {
        problem_ =
            QStringLiteral("the socket %1 cannot be made (%2)").arg(socketPath_, server->errorString());
        // A lock whose holder cannot answer would only be taken over.
        lock_.unlock();
        return false;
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

bool InstanceGuard::Knock() const {
    const QDeadlineTimer deadline(AnswerMilliseconds);
    do {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
            char answer = 0;
            return socket.read(&answer, 1) == 1 && answer == Answer;
        }
        QThread::msleep(RetryMilliseconds);
    } while (!deadline.hasExpired());
    return false;
}
