/*
 * Checks helpers for paths, files, system folders, messages and window placement, largely by
 * tables of input and expected result. The file tests work on real entries in a temporary folder
 * that goes away with the test, and the message test puts in a handler that records what would be
 * shown. Some tests leave globals such as AppTitle and the folder paths changed, so a test that
 * relies on one of them sets it first.
 */
#include "Commands.h"

#include "MessageBox.h"
#include "WindowPos.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Commands;

TEST(Commands, AddBackslash) {
    struct Case {
        QString text, expected;
    };
    // The separator added is a slash, but a text that already ends in a backslash counts as
    // finished too.
    const Case cases[] = {
        {"", "/"},
        {"/usr/lib", "/usr/lib/"},
        {"/usr/lib/", "/usr/lib/"},
        {"C:\\", "C:\\"}, // a drive root keeps its one separator
        {"Sounds", "Sounds/"},
    };
    for (const Case& c : cases) {
        // A fresh copy, because AddBackslash changes its argument as well as returning the result,
        // and both are checked.
        QString text = c.text;
        EXPECT_EQ(AddBackslash(text), c.expected) << c.text.toStdString();
        EXPECT_EQ(text, c.expected) << "changed in place: " << c.text.toStdString();
    }
}

TEST(Commands, StripExtension) {
    struct Case {
        QString name, expected;
    };
    // The cut falls at the last dot, and only when something follows it: "EndsInDot." stays whole.
    const Case cases[] = {
        {"Klack.wav", "Klack"},
        {"My.Click.wav", "My.Click"},
        {"NoDot", "NoDot"},
        {"EndsInDot.", "EndsInDot."},
        {"", ""},
        {"Sounds.d/Klack", "Sounds"}, // only the last dot counts, also inside a folder name
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripExtension(c.name), c.expected) << c.name.toStdString();
}

TEST(Commands, GetLongNameReCasesAPathThatDoesNotExist) {
    struct Case {
        QString path, expected;
    };
    // Each word gets a capital and small letters after it. A word begins after a separator, space,
    // hyphen, bracket or underscore, but not after a dot: "TAKT-app.EXE" becomes "Takt-App.exe".
    const Case cases[] = {
        {"c:\\PROGRAMME\\my tools\\TAKT-app.EXE", "C:\\Programme\\My Tools\\Takt-App.exe"},
        {"/nowhere/SONTEVA(beta)_x.exe", "/Nowhere/Sonteva(Beta)_X.exe"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLongName(c.path), c.expected) << c.path.toStdString();
}

TEST(Commands, GetLongNameKeepsAnExistingPath) {
    QTemporaryDir dir;
    // Re-casing would turn this name into "Mixed Case.wav", so an unchanged result shows that the
    // existing path was left alone.
    const QString path = dir.path() + "/MiXeD Case.wav";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(GetLongName(path), path);
}

TEST(Commands, FileExistsOnlyForFilesThatOpenForReading) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/Klack.wav";
    QFile created(file);
    ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    created.close();

    EXPECT_EQ(FileExists(file), FlagTrue);
    EXPECT_EQ(FileExists(dir.path()), FlagFalse);
    EXPECT_EQ(FileExists(dir.path() + "/missing.wav"), FlagFalse);
    EXPECT_EQ(FileExists(""), FlagFalse);
    EXPECT_EQ(QFileInfo(file).size(), 0) << "the test never writes the file";
    EXPECT_FALSE(QFile::exists(dir.path() + "/missing.wav")) << "the test never creates a file";
}

TEST(Commands, FileProblemSaysWhyAFileIsNoneToRead) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/Klack.wav";
    QFile created(file);
    ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    created.close();
    const QString pipe = dir.path() + "/pipe.wav";
    // An ordinary open for reading blocks on a pipe that has no writer, so the kind of file has to
    // be known before such an open; otherwise this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString locked = dir.path() + "/locked.wav";
    QFile lockedFile(locked);
    ASSERT_TRUE(lockedFile.open(QIODevice::WriteOnly));
    lockedFile.close();
    // The file can still be removed with its folder, since that takes rights on the folder and not
    // on the file.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::Permissions()));
    // The superuser reads a file that is closed to everyone.
    const QString unreadable = ::geteuid() == 0 ? QString() : QStringLiteral("it cannot be read: ");
    struct Case {
        QString path;
        QString problem;
    };
    // Named like a sound file, so that its kind and not its name has to give it away.
    const QString folder = dir.path() + "/Folder.wav";
    ASSERT_TRUE(QDir().mkdir(folder));
    // A missing name is matched without regard to letter case; what it finds is checked as well.
    for (const Case& c : {Case{file, ""}, Case{dir.path() + "/missing.wav", "it does not exist"},
                          Case{dir.path(), "it is no plain file"}, Case{pipe, "it is no plain file"},
                          Case{"/dev/null", "it is no plain file"}, Case{locked, unreadable},
                          Case{dir.path() + "/KLACK.WAV", ""}, Case{dir.path() + "/klack.wav", ""},
                          Case{dir.path() + "/PIPE.wav", "it is no plain file"},
                          Case{dir.path() + "/FOLDER.WAV", "it is no plain file"},
                          Case{dir.path() + "/Klack.wav.wav", "it does not exist"}}) {
        SCOPED_TRACE(c.path.toStdString());
        // The reason for an unreadable file goes on after the colon, hence the comparison of the
        // beginning only. An expected empty text needs its own branch, as every text starts with
        // an empty one.
        EXPECT_TRUE(c.problem.isEmpty() ? FileProblem(c.path).isEmpty()
                                        : FileProblem(c.path).startsWith(c.problem))
            << FileProblem(c.path).toStdString();
        EXPECT_EQ(FileExists(c.path), ToFlag(c.problem.isEmpty()));
    }
}

TEST(Commands, InitSystemPathsFillsEveryFolderAndNameFromTheSystem) {
    // A marker in each text, so that one which InitSystemPaths skips cannot pass with a value from
    // an earlier call.
    for (QString* text : {&AppPath, &AppExeName, &WinIniFile, &WinDir, &SysDir, &TempDir, &NewLine})
        *text = "unset";
    InitSystemPaths();
    // The folder and the name of the program file that runs.
    EXPECT_TRUE(AppPath.endsWith('/'));
    // Canonical paths resolve symbolic links, so two ways of naming the same program file compare
    // equal.
    EXPECT_EQ(QFileInfo(AppPath + AppExeName).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    // Each folder as its query gives it; the temporary folder takes a file.
    EXPECT_EQ(WinDir, GetWindowsDir());
    EXPECT_EQ(SysDir, GetSystemDir());
    EXPECT_EQ(TempDir, GetTempDir());
    // The name is joined on directly, so TempDir must end in a separator for the file to land
    // inside it.
    QTemporaryFile file(TempDir + "commands-XXXXXX");
    EXPECT_TRUE(file.open()) << TempDir.toStdString();
    EXPECT_EQ(WinIniFile, WinDir + "Win.ini");
    EXPECT_EQ(NewLine, QStringLiteral("\x0D\x0A")) << "carriage return and line feed";
}

TEST(Commands, FolderQueriesThatFailGiveALoneSeparator) {
    // This system has no Windows folder and no Windows system folder.
    EXPECT_EQ(GetWindowsDir(), "/");
    EXPECT_EQ(GetSystemDir(), "/");
    InitSystemPaths();
    EXPECT_EQ(WinIniFile, "/Win.ini");
}

TEST(Commands, ShowMessageKindsAndTitle) {
    struct Shown {
        QString prompt;
        MessageIcon icon;
        QString title;
    };
    std::vector<Shown> shown;
    SetMessageBoxHandler([&](const QString& p, MessageIcon i, const QString& t) {
        shown.push_back({p, i, t});
    });
    AppTitle = "Tiktavo Sonteva";

    const std::pair<qint16, MessageIcon> kinds[] = {{1, MessageIcon::Information},
                                                    {2, MessageIcon::Exclamation},
                                                    {3, MessageIcon::Critical},
                                                    {4, MessageIcon::Question}};
    for (const auto& [kind, icon] : kinds) {
        shown.clear();
        QString title = "Eigener Titel";
        ShowMessage("Text", kind, title);
        ASSERT_EQ(shown.size(), 1u) << kind;
        EXPECT_EQ(shown[0].icon, icon);
        EXPECT_EQ(shown[0].title, "Eigener Titel");
    }
    // The numbers just outside the valid kinds 1 to 4.
    for (qint16 kind : {0, 5}) {
        shown.clear();
        QString title;
        ShowMessage("Text", kind, title);
        EXPECT_TRUE(shown.empty()) << kind;
        EXPECT_EQ(title, "Tiktavo Sonteva") << "an empty title is filled even when nothing shows";
    }
    // The handler refers to the local `shown`, so it must not stay in place after this test.
    SetMessageBoxHandler({});
}

TEST(Commands, CenterFormUsesTheUpperNinetyPercentAndNeverGoesNegative) {
    const QRect screen = QApplication::primaryScreen()->geometry();
    QWidget small;
    small.resize(300, 200);
    CenterForm(&small);
    // On a screen 600 pixels high, 90 percent is 540 and its middle 270; less half the window's
    // height, the top lies at 170, where the full height would give 200.
    EXPECT_EQ(small.y() - screen.top(), qRound(0.9 * screen.height()) / 2 - 100);
    EXPECT_EQ(small.x() - screen.left(), screen.width() / 2 - 150);

    QWidget tall;
    // Plain centring would put the left edge at -20 and, with a height of 600, the top at 270 -
    // 300 = -30. Both must stop at the screen's edge.
    tall.resize(screen.width() + 40, screen.height());
    CenterForm(&tall);
    EXPECT_EQ(tall.y(), screen.top());
    EXPECT_EQ(tall.x(), screen.left());
}

TEST(Commands, SetTopmostByFlag) {
    QWidget window;
    window.show();
    SetTopmost(&window, FlagTrue);
    EXPECT_TRUE(IsTopmost(&window));
    SetTopmost(&window, 1); // neither True nor False: raised, but not made topmost
    // The value 1 is tried once on a topmost window and once on an ordinary one, as it must leave
    // either state alone.
    EXPECT_TRUE(IsTopmost(&window));
    SetTopmost(&window, FlagFalse);
    EXPECT_FALSE(IsTopmost(&window));
    SetTopmost(&window, 1);
    EXPECT_FALSE(IsTopmost(&window));
    // Qt hides a window when its flags are set anew, so a change of the topmost state must not
    // leave it hidden.
    EXPECT_TRUE(window.isVisible());
}
