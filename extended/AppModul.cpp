/*
 * Takes the program from its start to an open window: it stops beside a running instance, settles
 * the paths and the sound folder, then fills and shows the window. EndProgram does not leave the
 * calling function, so Main returns by itself or asks ProgramEnded, and new steps belong behind
 * those checks. The sound lists are read from SoundDir and must therefore come after InitAppPaths.
 */
#include "AppModul.h"

#include "App.h"
#include "ComboText.h"
#include "Commands.h"
#include "IniFile.h"
#include "Program.h"
#include "frmMetronom.h"

#include <QPointer>
#include <QTextStream>

namespace Sonteva::AppModul {

QString SoundDir;

namespace {
// Closing the window deletes it, before the sound output ends.
QPointer<frmMetronom> form;

// Names that a sound list does not offer, in lower case.
const QStringList NotInCombo1 = {QStringLiteral("snare"), QStringLiteral("crash")};
const QStringList NotInCombo2 = {QStringLiteral("snare"), QStringLiteral("klack"), QStringLiteral("hihat"),
                                 QStringLiteral("sticks")};
const QStringList NotInCombo3 = {QStringLiteral("bassdrum"), QStringLiteral("hihat"),
                                 QStringLiteral("crash"),    QStringLiteral("klack"),
                                 QStringLiteral("sticks"),   QStringLiteral("triangel")};
} // namespace

frmMetronom* MainForm() {
    // The pointer turns null once the closed window is deleted, so a later call builds a new
    // window instead of returning a dead one.
    if (form.isNull()) {
        form = new frmMetronom;
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
    return form;
}

void InitAppPaths() {
    using namespace Commands;
    AppTitle = QStringLiteral("Tiktavo Sonteva");
    SetIniFile();
    SoundDir = AppPath + QStringLiteral("Sounds/");
    const QString click = SoundDir + QStringLiteral("Klack.wav");
    if (FileExists(click) == FlagFalse) {
        // The message keeps its wording; stderr says what is really wrong with the file.
        QTextStream(stderr) << click << ": " << FileProblem(click) << '\n';
        QString title;
        ShowMessage(QStringLiteral("Die benötigte Datei 'Klack.wav' wurde nicht gefunden !"), 2, title);
        EndProgram();
    }
}

void ListSounds(frmMetronom* window) {
    window->File1->SetPath(SoundDir);
    for (int i = 0; i < window->File1->ListCount(); ++i) {
        const QString name = Commands::StripExtension(window->File1->List(i));
        // Klack.wav gives "klack", which the second and third exclusion lists contain but the
        // first does not, so Combo1 alone offers it, spelled "Klack".
        const QString lower = name.toLower();
        if (!NotInCombo1.contains(lower))
            AddItem(window->Combo1, name);
        if (!NotInCombo2.contains(lower))
            AddItem(window->Combo2, name);
        if (!NotInCombo3.contains(lower))
            AddItem(window->Combo3, name);
    }
}

void Main() {
    if (App::PrevInstance()) {
        EndProgram();
        return;
    }
    Commands::InitSystemPaths();
    InitAppPaths();
    // InitAppPaths returns even when the click sample is missing; without this check the window
    // would still open.
    if (ProgramEnded())
        return;
    if (!App::Command().isEmpty())
        Commands::CmdLine = App::Command();

    frmMetronom* window = MainForm();
    ListSounds(window);
    window->show();
    window->FirstRun();
}

} // namespace Sonteva::AppModul
