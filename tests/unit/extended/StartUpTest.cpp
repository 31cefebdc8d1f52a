/*
 * Checks what happens before the metronome can be played: filling the three sound lists from a
 * folder, finding the click sample, and a first run without a sound device. These tests do without
 * the fixture and build their own windows and folders. Paths and message handler are static state
 * shared by the whole test program, so each test sets what it depends on and takes its handler
 * away again.
 */
#include "SontevaFixture.h"

#include "AppModul.h"
#include "Commands.h"
#include "DX7Sound.h"
#include "MessageBox.h"
#include "Program.h"
#include "TestWave.h"
#include "audio/SampleCache.h"

#include <QDir>
#include <QFile>

using namespace Sonteva;

namespace {
// One folder's files and the entries each list must then show, in display order. Snare belongs to
// the third list alone and Crash to the second alone, while a name without a special place, such
// as Other, appears in all three. SNARE.wav shows that letter case does not matter for this, and
// notes.txt that other file types are left out.
struct ListCase {
    const char* name;
    QStringList files;
    QStringList combo1, combo2, combo3;
};

QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}
} // namespace

TEST(StartUp, SoundListsOfferEachSampleWhereItBelongs) {
    const ListCase cases[] = {
        {"only the click", {"Klack.wav"}, {"Klack"}, {}, {}},
        {"the library",
         {"Snare.wav", "Klack.wav", "HiHat.wav", "Sticks.wav", "Crash.wav", "Bassdrum.wav", "Triangel.wav",
          "Other.wav"},
         {"Bassdrum", "HiHat", "Klack", "Other", "Sticks", "Triangel"},
         {"Bassdrum", "Crash", "Other", "Triangel"},
         {"Other", "Snare"}},
        {"odd names",
         {"SNARE.wav", "My.Click.wav", "Größe.wav", "with space.wav", "LOUD.WAV", "notes.txt"},
         {"Größe", "LOUD", "My.Click", "with space"},
         {"Größe", "LOUD", "My.Click", "with space"},
         {"Größe", "LOUD", "My.Click", "SNARE", "with space"}},
        {"an empty folder", {}, {}, {}, {}},
    };
    for (const ListCase& c : cases) {
        QTemporaryDir dir;
        for (const QString& file : c.files)
            ASSERT_TRUE(WriteTestClick(dir.path() + "/" + file));
        // The trailing slash is needed because file names are appended directly to SoundDir.
        AppModul::SoundDir = dir.path() + "/";
        // FirstRun is not called, so the lists hold just what ListSounds puts there.
        frmMetronom window;
        AppModul::ListSounds(&window);
        EXPECT_EQ(Items(window.Combo1), c.combo1) << c.name;
        EXPECT_EQ(Items(window.Combo2), c.combo2) << c.name;
        EXPECT_EQ(Items(window.Combo3), c.combo3) << c.name;
        // Holds for the empty folder too: the box shows Klack although its list has no such entry.
        EXPECT_EQ(window.Combo1->currentText(), "Klack") << "the design text stays: " << c.name;
        // Every listed name plays from the path the beat composes of it, whatever the case of
        // its file's name.
        for (const QString& name : c.combo1 + c.combo2 + c.combo3)
            EXPECT_NE(SampleCache::Instance().Get(AppModul::SoundDir + name + ".wav", 44100), nullptr)
                << c.name << ": " << name.toStdString();
    }
}

// The second folder path names an existing plain file, so a check for mere existence would not be
// enough to pass.
TEST(StartUp, ASoundFolderThatIsMissingOrAFileLeavesTheListsEmpty) {
    QTemporaryDir dir;
    ASSERT_TRUE(WriteTestClick(dir.path() + "/Sounds"));
    for (const QString& folder : {dir.path() + "/missing/", dir.path() + "/Sounds/"}) {
        AppModul::SoundDir = folder;
        frmMetronom window;
        AppModul::ListSounds(&window);
        EXPECT_EQ(window.Combo1->count(), 0);
        EXPECT_EQ(window.Combo3->count(), 0);
    }
}

TEST(StartUp, MissingClickSampleSaysSoAndEndsTheProgram) {
    QTemporaryDir dir;
    Commands::AppPath = dir.path() + "/";
    Commands::AppExeName = "Sonteva";
    QString shownPrompt, shownTitle;
    MessageIcon shownIcon = MessageIcon::None;
    // The handler writes into locals of this test, so it has to be removed before they go out of
    // scope.
    SetMessageBoxHandler([&](const QString& prompt, MessageIcon icon, const QString& title) {
        shownPrompt = prompt;
        shownIcon = icon;
        shownTitle = title;
    });
    // StartProgram returns false when the function it runs ends the program, and control still
    // comes back here. The title and the sound folder are checked afterwards because they must be
    // set even on this failing path.
    EXPECT_FALSE(StartProgram(AppModul::InitAppPaths));
    SetMessageBoxHandler({});
    EXPECT_EQ(shownPrompt, "Die benötigte Datei 'Klack.wav' wurde nicht gefunden !");
    EXPECT_EQ(shownIcon, MessageIcon::Exclamation);
    EXPECT_EQ(shownTitle, "Tiktavo Sonteva");
    EXPECT_EQ(Commands::AppTitle, "Tiktavo Sonteva");
    EXPECT_EQ(AppModul::SoundDir, dir.path() + "/Sounds/");
}

TEST(StartUp, PathsWithTheClickSamplePresent) {
    // The click is found whatever the letter case of its file's name, as on Windows.
    for (const char* click : {"Klack.wav", "klack.WAV"}) {
        SCOPED_TRACE(click);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir("Sounds"));
        ASSERT_TRUE(WriteTestClick(dir.path() + "/Sounds/" + click));
        Commands::AppPath = dir.path() + "/";
        Commands::AppExeName = "Sonteva";
        EXPECT_TRUE(StartProgram(AppModul::InitAppPaths));
        EXPECT_EQ(AppModul::SoundDir, dir.path() + "/Sounds/");
        // The program file does not exist under that name here, so its path comes back re-cased.
        EXPECT_TRUE(Commands::IniFile.endsWith("/Sonteva.ini")) << Commands::IniFile.toStdString();
    }
}

// Without a sound device the first run says so and ends the program: nothing of it runs after
// that, in a test as in the program.
TEST(StartUp, AFirstRunThatEndsTheProgramGoesNoFurther) {
    // A null device stands for a machine without sound output.
    AudioOutput::Install(nullptr);
    int messages = 0;
    SetMessageBoxHandler([&](const QString&, MessageIcon, const QString&) { ++messages; });
    frmMetronom window;
    EXPECT_FALSE(StartProgram([&] { window.FirstRun(); }));
    SetMessageBoxHandler({});
    // Exactly one message: a first run that carried on after the failure could report more.
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(window.cboPresets->count(), 0) << "the presets were not filled";
    EXPECT_DOUBLE_EQ(window.SliderTop, 0) << "the pendulum was not set up";
    // DX is static and would otherwise carry its state from this test into the next.
    DX7Sound::DX.reset();
    AudioOutput::Reset();
}
