#pragma once

#include <QString>

namespace Sonteva {

class frmMetronom;

// The extended program's start-up.
namespace AppModul {

// The sound folder beside the program, with a trailing separator.
extern QString SoundDir;

// The program's entry: refuses to run beside another instance, resolves the paths, checks
// for the click sample, opens the window with its three sound lists filled, and hands over
// to the window's first run.
void Main();

// Sets the title, the INI path and the sound folder; ends the program when the click
// sample is missing.
void InitAppPaths();

// Lists the sound folder's wave files into the window's three sound lists, each without
// the names it does not offer.
void ListSounds(frmMetronom* window);

// The main window; the first call creates and loads it.
frmMetronom* MainForm();

} // namespace AppModul
} // namespace Sonteva
