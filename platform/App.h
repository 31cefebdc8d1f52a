#pragma once

#include <QString>

// What the running program knows about itself.
namespace App {
// Keeps the whole command line for Command. The toolkit itself is given only the program's
// name, so that its own options cannot change the program.
void SetArguments(int argc, char** argv);
// The folder that holds the program file, without a trailing separator.
QString Path();
// The program file's name without folder and extension.
QString EXEName();
// The command-line arguments after the program name, joined by spaces.
QString Command();
// True when another instance of this program already runs; that instance has then been asked
// to restore and raise its window. The first call takes a lock in the user's runtime folder
// that this instance then holds until it ends, and from then on answers later starts by
// raising its own windows. When no lock can be made at all the program runs unguarded and
// says why on stderr.
bool PrevInstance();
} // namespace App
