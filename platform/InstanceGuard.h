#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

// One running instance of a program per user. The first start holds a lock file in a folder
// and listens on a local socket beside it; a later start finds the lock held, knocks on that
// socket so that the first brings its window forward, and is then told to end.
class InstanceGuard : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        First,       // this instance holds the lock
        AnotherRuns, // a running instance holds it and has been asked to show its window
        NoGuard,     // the lock file cannot be made at all: run without a guard
    };

    // folder: where the lock file and the socket live; name: the program's name.
    InstanceGuard(const QString& folder, const QString& name, QObject* parent = nullptr);

    Outcome Claim();
    // Why there is no guard, after Claim gave NoGuard.
    QString Problem() const { return problem_; }

signals:
    // A later start asked this instance to show its window.
    void WindowWanted();

private:
    void Listen();
    void Knock();

    QLockFile lock_;
    QString socketPath_;
    QLocalServer server_;
    QString problem_;
};
