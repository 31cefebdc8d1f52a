#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QThread>

// One running instance of a program per user. The first start holds a lock file in a folder
// and answers on a local socket beside it; a later start finds the lock held, knocks on that
// socket so that the first brings its window forward, and is then told to end. A holder that
// does not answer within AnswerMilliseconds has its lock taken over. The answers come from a
// thread of their own, so that a window that is busy for a moment still counts as running.
class InstanceGuard : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        First,       // this instance holds the lock
        AnotherRuns, // a running instance holds it and has been asked to show its window
        NoGuard,     // the lock file or the socket cannot be made at all: run without a guard
    };

    // How long a later start waits for the holder of the lock to answer.
    static constexpr int AnswerMilliseconds = 500;

    // folder: where the lock file and the socket live; name: the program's name.
    InstanceGuard(const QString& folder, const QString& name, QObject* parent = nullptr);
    // Removes the lock file and the socket of a holder.
    ~InstanceGuard() override;

    Outcome Claim();
    // Why there is no guard, after Claim gave NoGuard.
    QString Problem() const { return problem_; }

signals:
    // A later start asked this instance to show its window. Sent from the answering thread.
    void WindowWanted();

private:
    Outcome TakeLock();
    bool Listen();
    bool Knock() const;

    QLockFile lock_;
    QString socketPath_;
    // Runs the server that answers while this instance holds the lock.
    QThread answering_;
    QString problem_;
};
