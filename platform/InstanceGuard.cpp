#include "InstanceGuard.h"

#include <QLocalSocket>

namespace {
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
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* knock = server_.nextPendingConnection()) {
            connect(knock, &QLocalSocket::disconnected, knock, &QObject::deleteLater);
            knock->disconnectFromServer();
            emit WindowWanted();
        }
    });
}

InstanceGuard::Outcome InstanceGuard::Claim() {
    if (lock_.tryLock(0)) {
        Listen();
        return Outcome::First;
    }
    qint64 pid = 0;
    QString host;
    QString program;
    if (lock_.error() == QLockFile::LockFailedError && lock_.getLockInfo(&pid, &host, &program)) {
        Knock();
        return Outcome::AnotherRuns;
    }
    problem_ = QStringLiteral("the lock file %1 cannot be used (%2)")
                   .arg(lock_.fileName(), LockProblem(lock_.error()));
    return Outcome::NoGuard;
}

void InstanceGuard::Listen() {
    // Only the holder of the lock gets here, so a socket file left behind is a dead one's.
    QLocalServer::removeServer(socketPath_);
    server_.listen(socketPath_);
}

void InstanceGuard::Knock() {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(1000))
        socket.waitForDisconnected(1000);
}
