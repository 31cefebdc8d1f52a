#pragma once

#include "audio/Cue.h"

#include <QString>

namespace Metronome {

class frmMetronom;

// The plain program's start-up and its sound call.
namespace AppModul {

// The sound folder beside the program, with a trailing separator.
extern QString SoundDir;

// The program's entry: refuses to run beside another instance, resolves the paths, opens
// the window centred with its sound list filled, and hands over to the window's first run.
void Main();

// Sets the title, the INI path and the sound folder.
void InitAppPaths();

// Plays the named sample of the sound folder, cutting off the one still sounding; a
// sample that does not exist plays nothing. `moment` is the clock time the beat stands for.
void PlayWave(const QString& name, const Cue& cue);

// Lists every wave file of the sound folder into the window's sound list.
void ListSounds(frmMetronom* window);

// The main window; the first call creates and loads it.
frmMetronom* MainForm();

} // namespace AppModul
} // namespace Metronome
