#include "InstanceGuard.h"

#include "App.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Outcome = InstanceGuard::Outcome;

TEST(InstanceGuard, OnlyALockHeldByARunningInstanceMeansAnotherRuns) {
    QTemporaryDir folder;
    InstanceGuard first(folder.path(), "Metronome");
    ASSERT_EQ(first.Claim(), Outcome::First);
    QSignalSpy wanted(&first, &InstanceGuard::WindowWanted);

    InstanceGuard second(folder.path(), "Metronome");
    EXPECT_EQ(second.Claim(), Outcome::AnotherRuns);
    EXPECT_TRUE(wanted.count() == 1 || wanted.wait(2000)) << "the first instance is asked to show its window";

    InstanceGuard other(folder.path(), "Sonteva");
    EXPECT_EQ(other.Claim(), Outcome::First) << "each program has its own lock";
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
