#pragma once

#include <QObject>
#include <QString>
#include <QThread>

// One running instance of a program per user. The first start holds a lock file in a folder
// and answers on a local socket beside it; a later start finds the lock held, knocks on that
// socket so that the first brings its window forward, and is then told to end. A holder that
// does not answer within AnswerMilliseconds has its lock taken over. The answers come from a
// thread of their own, so that a window that is busy for a moment still counts as running.
//
// The guard trusts only what the user alone can have made: a folder of the user's own that
// no one else may write in, and a lock file and a socket of the user's own. Anything else there
// leaves the program without a guard. A holder removes only the lock file and the socket that
// it made itself, never those of a start that took its lock over.
class InstanceGuard : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        First,       // this instance holds the lock
        AnotherRuns, // a running instance holds it and has been asked to show its window
        NoGuard,     // the lock or the socket cannot be made or trusted: run without a guard
    };

    // How long a later start waits for the holder of the lock to answer.
    static constexpr int AnswerMilliseconds = 500;

    // folder: where the lock file and the socket live; name: the program's name.
    InstanceGuard(const QString& folder, const QString& name, QObject* parent = nullptr);
    // Removes the lock file and the socket of a holder, where they are still the ones it made.
    ~InstanceGuard() override;

    Outcome Claim();
    // True when `folder` can hold a guard: a folder of the user's own that no one else may
    // write in. Otherwise false, with the reason in `reason`.
    static bool FolderTrusted(const QString& folder, QString& reason);
    // Why there is no guard, after Claim gave NoGuard.
    QString Problem() const { return problem_; }

signals:
    // A later start asked this instance to show its window. Sent from the answering thread.
    void WindowWanted();

private:
    // Which file a name stands for: it stays the same for a file while it exists.
    struct FileId {
        quint64 device = 0;
        quint64 node = 0;
        bool operator==(const FileId&) const = default;
    };
    enum class Knocked { Answered, Silent, NotOurs };

    Outcome TakeLock();
    void ReleaseLock();
    bool Listen();
    Knocked Knock() const;

    QString folder_;
    QString lockPath_;
    QString socketPath_;
    // The open lock file while this instance holds it, and the files it made.
    int lock_ = -1;
    FileId lockId_;
    FileId socketId_;
    // Runs the server that answers while this instance holds the lock.
    QThread answering_;
    QString problem_;
};
