/*
 * Starts the plain program by handing RunProgram its name and AppModul::Main.
 */
#include "AppModul.h"
#include "ProgramMain.h"

int main(int argc, char** argv) {
    return RunProgram(argc, argv, QStringLiteral("Metronome"), Metronome::AppModul::Main);
}
