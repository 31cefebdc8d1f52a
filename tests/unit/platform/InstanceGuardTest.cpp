#include "InstanceGuard.h"

#include "App.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using Outcome = InstanceGuard::Outcome;

namespace {
// Counts the guard's requests to show the window, as the window thread receives them.
class WindowRequests : public QObject {
public:
    explicit WindowRequests(InstanceGuard& guard) {
        connect(&guard, &InstanceGuard::WindowWanted, this, [this] { ++count; });
    }
    bool Arrive(int expected) {
        return QTest::qWaitFor([&] { return count == expected; }, 2000);
    }
    int count = 0;
};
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
        QLockFile held(folder.filePath("Metronome.instance.lock"));
        held.setStaleLockTime(0);
        ASSERT_TRUE(held.tryLock(0));
        QLocalServer silent;
        if (c.listening) {
            ASSERT_TRUE(silent.listen(folder.filePath("Metronome.instance")));
        }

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
    App::SetArguments(1, const_cast<char**>(line));
    EXPECT_EQ(App::Command(), "");
}
