/*
 * Plays several starts of a program inside one process and checks which of them Claim makes the
 * first, which learn that another runs and which go on unguarded. A guard keeps its lock file and
 * its socket in the folder it is given, under the program's name, so each test works in its own
 * temporary folder and can plant, remove or give away these files there. A later start reaches the
 * holder through the socket, and the holder emits WindowWanted, which WindowRequests counts once
 * the event loop runs. One further test checks how App joins its arguments.
 */
#include "InstanceGuard.h"

#include "App.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using Outcome = InstanceGuard::Outcome;

namespace {
// Counts the guard's requests to show the window, as the window thread receives them.
class WindowRequests : public QObject {
public:
    explicit WindowRequests(InstanceGuard& guard) {
        // With this as the context object the slot runs in this object's thread, even when the
        // signal is emitted from another one, so count needs no lock. The connection ends with the
        // object.
        connect(&guard, &InstanceGuard::WindowWanted, this, [this] { ++count; });
    }
    // Runs the event loop for up to two seconds, without which a queued signal would not be
    // delivered. The expected number is a running total, not the number of new requests.
    bool Arrive(int expected) {
        return QTest::qWaitFor([&] { return count == expected; }, 2000);
    }
    int count = 0;
};

// A lock file held as a running holder holds it, by a process that is alive: this one.
class HeldLock {
public:
    explicit HeldLock(const QString& path)
        : file_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    ~HeldLock() { ::close(file_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    // This call takes the lock, so it has to come before a guard claims. An flock belongs to the
    // opened file, not to the process: a second open of the same path in this process meets it
    // just as another program would.
    bool Held() const { return file_ >= 0 && ::flock(file_, LOCK_EX | LOCK_NB) == 0; }

private:
    int file_;
};

// Which file the name stands for now, and who owns it; {0, 0} when there is none.
std::pair<ino_t, uid_t> Identity(const QString& path) {
    struct stat status {};
    // lstat looks at the name itself, not at what a link points to. The inode tells a file from
    // another one later made under the same name.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {0, 0};
    return {status.st_ino, status.st_uid};
}

bool GiveToNobody(const QString& path) {
    return ::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

constexpr uid_t Nobody = 65534;
} // namespace

// The later starts run on this thread, which stands still while they knock: the first instance
// answers all the same, as it does while its window is busy.
TEST(InstanceGuard, OnlyALockHeldByARunningInstanceMeansAnotherRuns) {
    QTemporaryDir folder;
    InstanceGuard first(folder.path(), "Metronome");
    ASSERT_EQ(first.Claim(), Outcome::First);
    WindowRequests wanted(first);

    for (int start = 1; start <= 2; ++start) {
        InstanceGuard later(folder.path(), "Metronome");
        EXPECT_EQ(later.Claim(), Outcome::AnotherRuns);
        EXPECT_TRUE(wanted.Arrive(start)) << "the first instance is asked to show its window";
    }

    // The same folder but another name, while first still holds its own lock.
    InstanceGuard other(folder.path(), "Sonteva");
    EXPECT_EQ(other.Claim(), Outcome::First) << "each program has its own lock";
}

TEST(InstanceGuard, AHolderThatDoesNotAnswerHasItsLockTakenOver) {
    struct Case {
        const char* what;
        bool listening; // a socket that takes the knock but never answers
    };
    for (const Case& c : {Case{"no socket", false}, Case{"a socket that keeps silent", true}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        // A holder that is alive (this very process), so that the lock file alone says it runs.
        const HeldLock held(folder.filePath("Metronome.instance.lock"));
        ASSERT_TRUE(held.Held());
        // No event loop runs during the claim and nothing handles newConnection, so the system
        // accepts the connection but no byte is ever written back.
        QLocalServer silent;
        if (c.listening) {
            ASSERT_TRUE(silent.listen(folder.filePath("Metronome.instance")));
        }

        // The lock in held stays taken through the whole case, so First cannot come from a lock
        // that was set free.
        auto next = std::make_unique<InstanceGuard>(folder.path(), "Metronome");
        EXPECT_EQ(next->Claim(), Outcome::First);
        WindowRequests wanted(*next);
        InstanceGuard later(folder.path(), "Metronome");
        EXPECT_EQ(later.Claim(), Outcome::AnotherRuns) << "the new holder answers";
        EXPECT_TRUE(wanted.Arrive(1));
    }
}

TEST(InstanceGuard, TheHolderRemovesItsLockFileAndSocketAsItGoes) {
    QTemporaryDir folder;
    const QString lock = folder.filePath("Metronome.instance.lock");
    const QString socket = folder.filePath("Metronome.instance");
    // Held by pointer so that the test can end the holder before it looks at the files.
    auto first = std::make_unique<InstanceGuard>(folder.path(), "Metronome");
    ASSERT_EQ(first->Claim(), Outcome::First);
    ASSERT_TRUE(QFile::exists(lock));
    ASSERT_TRUE(QFile::exists(socket));
    {
        InstanceGuard later(folder.path(), "Metronome");
        EXPECT_EQ(later.Claim(), Outcome::AnotherRuns);
    }
    EXPECT_TRUE(QFile::exists(lock)) << "a later start that ends leaves the holder's lock alone";
    EXPECT_TRUE(QFile::exists(socket));
    first.reset();
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_FALSE(QFile::exists(socket));
}

TEST(InstanceGuard, ALockThatCannotBeMadeLeavesTheProgramUnguarded) {
    QTemporaryDir scratch;
    // A file where the folder should be, and a folder where the lock file should be.
    QFile file(scratch.filePath("not-a-folder"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The last part of the path becomes a folder too, and a folder cannot be opened for writing as
    // a lock file.
    ASSERT_TRUE(QDir(scratch.path()).mkpath("runtime/Metronome.instance.lock"));
    for (const QString& folder :
         {file.fileName(), scratch.filePath("missing/folder"), scratch.filePath("runtime")}) {
        SCOPED_TRACE(folder.toStdString());
        InstanceGuard guard(folder, "Metronome");
        EXPECT_EQ(guard.Claim(), Outcome::NoGuard);
        EXPECT_TRUE(guard.Problem().contains("Metronome.instance.lock")) << guard.Problem().toStdString();
    }
}

TEST(InstanceGuard, ASocketThatCannotBeMadeLeavesTheProgramUnguardedAndTheLockFree) {
    QTemporaryDir scratch;
    // Longer than a local socket's name may be.
    const QString folder = scratch.filePath(QString(120, QLatin1Char('f')));
    // 120 letters are more than the 108 bytes Linux has for a socket's path, but fewer than the
    // 255 a file name may have. So the folder can be made and the claim fails at the socket.
    ASSERT_TRUE(QDir().mkpath(folder));
    InstanceGuard guard(folder, "Metronome");
    EXPECT_EQ(guard.Claim(), Outcome::NoGuard);
    EXPECT_TRUE(guard.Problem().contains("Metronome.instance")) << guard.Problem().toStdString();
    EXPECT_FALSE(QFile::exists(folder + "/Metronome.instance.lock"));
}

TEST(InstanceGuard, TheLockOfAnInstanceThatEndedIsTakenOver) {
    QTemporaryDir folder;
    {
        InstanceGuard gone(folder.path(), "Metronome");
        ASSERT_EQ(gone.Claim(), Outcome::First);
    }
    InstanceGuard next(folder.path(), "Metronome");
    EXPECT_EQ(next.Claim(), Outcome::First);
}

TEST(App, CommandIsTheWholeLineAfterTheProgramName) {
    const char* line[] = {"/opt/Metronome", "-reverse", "-stylesheet", "x.qss"};
    App::SetArguments(4, const_cast<char**>(line));
    EXPECT_EQ(App::Command(), "-reverse -stylesheet x.qss");
    // The count decides, not the array: with 1 just the program name is left and the command is
    // empty.
    App::SetArguments(1, const_cast<char**>(line));
    EXPECT_EQ(App::Command(), "");
}

// The holder was taken over (here its socket went, so that it could not answer) and ends later:
// the lock file and the socket of the start that took over stay, and that start still answers.
TEST(InstanceGuard, AHolderThatWasTakenOverLeavesTheNewHoldersFilesAsItEnds) {
    QTemporaryDir folder;
    const QString lock = folder.filePath("Metronome.instance.lock");
    const QString socket = folder.filePath("Metronome.instance");
    auto first = std::make_unique<InstanceGuard>(folder.path(), "Metronome");
    ASSERT_EQ(first->Claim(), Outcome::First);
    // Takes away the name alone. The first holder still has its socket open, but no later start
    // can find it.
    ASSERT_TRUE(QFile::remove(socket));

    InstanceGuard next(folder.path(), "Metronome");
    ASSERT_EQ(next.Claim(), Outcome::First);
    // Read after the takeover and before the old holder ends. Had its end removed a file, Identity
    // would give {0, 0} for it.
    const auto nextLock = Identity(lock);
    const auto nextSocket = Identity(socket);
    first.reset();
    EXPECT_EQ(Identity(lock), nextLock) << "the new holder's lock file is gone";
    EXPECT_EQ(Identity(socket), nextSocket) << "the new holder's socket is gone";

    WindowRequests wanted(next);
    InstanceGuard later(folder.path(), "Metronome");
    EXPECT_EQ(later.Claim(), Outcome::AnotherRuns);
    EXPECT_TRUE(wanted.Arrive(1));
}

TEST(InstanceGuard, AFolderOthersMayWriteInHoldsNoGuardAndStaysAsItIs) {
    // Open to everyone, open to everyone with the sticky bit as /tmp usually is, and open to the
    // group alone: each of the three is refused.
    for (const mode_t mode : {mode_t(0777), mode_t(01777), mode_t(0770)}) {
        SCOPED_TRACE(mode);
        QTemporaryDir scratch;
        const QString folder = scratch.filePath("shared");
        ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
        // mkdir's mode is cut by the umask, which would commonly turn 0777 into 0755; chmod sets
        // the exact bits.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        InstanceGuard guard(folder, "Metronome");
        EXPECT_EQ(guard.Claim(), Outcome::NoGuard);
        EXPECT_TRUE(guard.Problem().contains("others may write")) << guard.Problem().toStdString();
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
        // QDir::System makes the list include sockets and pipes, so a socket left behind would
        // show up as well.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  QStringList());
    }
}

// Files another user left in the folder while others could still write in it.
TEST(InstanceGuard, ALockOrASocketOfAnotherUserIsNeverTrusted) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a file to another user";
    {
        SCOPED_TRACE("a lock of another user, as if held by a live instance");
        QTemporaryDir folder;
        const QString lock = folder.filePath("Sonteva.instance.lock");
        const HeldLock planted(lock);
        // Locked before it is given away. The lock stays with the open file whoever owns it, so
        // the guard meets a lock that is both held and foreign.
        ASSERT_TRUE(planted.Held());
        ASSERT_TRUE(GiveToNobody(lock));
        InstanceGuard guard(folder.path(), "Sonteva");
        EXPECT_EQ(guard.Claim(), Outcome::NoGuard);
        EXPECT_TRUE(guard.Problem().contains("another user")) << guard.Problem().toStdString();
        EXPECT_EQ(Identity(lock).second, Nobody) << "the planted lock is left as it is";
    }
    {
        SCOPED_TRACE("a lock of the user's own, and a socket of another user that answers");
        QTemporaryDir folder;
        const HeldLock held(folder.filePath("Sonteva.instance.lock"));
        ASSERT_TRUE(held.Held());
        const QString socket = folder.filePath("Sonteva.instance");
        QLocalServer planted;
        ASSERT_TRUE(planted.listen(socket));
        int answered = 0;
        // Would answer and count any start that connects, so a guard that asked this socket would
        // be seen in answered.
        QObject::connect(&planted, &QLocalServer::newConnection, [&] {
            while (QLocalSocket* knock = planted.nextPendingConnection()) {
                knock->write("!", 1);
                ++answered;
            }
        });
        // Has to follow listen, which makes the socket file.
        ASSERT_TRUE(GiveToNobody(socket));
        InstanceGuard guard(folder.path(), "Sonteva");
        EXPECT_EQ(guard.Claim(), Outcome::NoGuard);
        EXPECT_TRUE(guard.Problem().contains(socket)) << guard.Problem().toStdString();
        // The claim ran on this thread, so a connection made by it is reported only once the event
        // loop runs. Without this wait answered would be 0 in either case.
        QTest::qWait(50);
        EXPECT_EQ(answered, 0) << "the planted socket was asked";
    }
    {
        SCOPED_TRACE("no lock, and a socket of another user");
        QTemporaryDir folder;
        const QString socket = folder.filePath("Sonteva.instance");
        QLocalServer planted;
        ASSERT_TRUE(planted.listen(socket));
        ASSERT_TRUE(GiveToNobody(socket));
        InstanceGuard guard(folder.path(), "Sonteva");
        ASSERT_EQ(guard.Claim(), Outcome::First);
        // The name was there before the claim with another owner, so the new owner shows that the
        // socket was replaced, not reused.
        EXPECT_EQ(Identity(socket).second, ::geteuid()) << "the socket is the holder's own";
        WindowRequests wanted(guard);
        InstanceGuard later(folder.path(), "Sonteva");
        EXPECT_EQ(later.Claim(), Outcome::AnotherRuns);
        EXPECT_TRUE(wanted.Arrive(1));
    }
}

TEST(InstanceGuard, WhatIsNoLockInTheLocksPlaceLeavesTheProgramUnguarded) {
    QTemporaryDir folder;
    const QString lock = folder.filePath("Metronome.instance.lock");
    struct Case {
        const char* what;
        std::function<bool()> plant;
    };
    for (const Case& c :
         {Case{"a pipe", [&] { return ::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0; }},
          Case{"a link to a file elsewhere",
               [&] { return ::symlink("/etc/passwd", QFile::encodeName(lock).constData()) == 0; }}}) {
        SCOPED_TRACE(c.what);
        // Planted inside the loop, as both cases use the same path and the place has to be empty
        // for each.
        ASSERT_TRUE(c.plant());
        InstanceGuard guard(folder.path(), "Metronome");
        EXPECT_EQ(guard.Claim(), Outcome::NoGuard);
        // For the link this is the link's own path, not that of the file it points to.
        EXPECT_TRUE(guard.Problem().contains(lock)) << guard.Problem().toStdString();
        // Removes the pipe or the link itself, not the link's target, and clears the place for the
        // next case.
        ASSERT_TRUE(QFile::remove(lock));
    }
}
