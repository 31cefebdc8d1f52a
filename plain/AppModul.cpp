#include "AppModul.h"

#include "App.h"
#include "ComboText.h"
#include "Commands.h"
#include "IniFile.h"
#include "Program.h"
#include "audio/AudioOutput.h"
#include "audio/SystemSound.h"
#include "frmMetronom.h"

#include <QPointer>

namespace Metronome::AppModul {

QString SoundDir;

namespace {
// Closing the window deletes it, before the sound output ends.
QPointer<frmMetronom> form;
} // namespace

frmMetronom* MainForm() {
    if (form.isNull()) {
        form = new frmMetronom;
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
    return form;
}

void InitAppPaths() {
    using namespace Commands;
    AppTitle = QStringLiteral("Tiktavo Metronom");
    SetIniFile();
    SoundDir = AppPath + QStringLiteral("Sounds");
    AddBackslash(SoundDir);
}

void PlayWave(const QString& name, const Cue& cue) {
    const QString path = SoundDir + name + QStringLiteral(".wav");
    if (Commands::FileExists(path) == FlagFalse)
        return;
    sndPlaySound(path, SND_ASYNC, cue);
}

void ListSounds(frmMetronom* window) {
    window->File1->SetPath(SoundDir);
    for (int i = 0; i < window->File1->ListCount(); ++i)
        AddItem(window->Combo1, Commands::StripExtension(window->File1->List(i)));
}

void Main() {
    if (App::PrevInstance()) {
        EndProgram();
        return;
    }
    Commands::InitSystemPaths();
    InitAppPaths();
    if (!App::Command().isEmpty())
        Commands::CmdLine = App::Command();
    frmMetronom* window = MainForm();
    Commands::CenterForm(window);
    ListSounds(window);
    // The sound output opens now rather than at the first beat, so that beat is placed as
    // exactly as every later one.
    AudioOutput::Device();
    window->show();
    window->FirstRun();
}

} // namespace Metronome::AppModul
