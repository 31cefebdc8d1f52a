#pragma once

#include <QString>

// What the running program knows about itself.
namespace App {
// The folder that holds the program file, without a trailing separator.
QString Path();
// The program file's name without folder and extension.
QString EXEName();
// The command-line arguments after the program name, joined by spaces.
QString Command();
// True when another instance of this program already runs. The first call takes a lock
// in the user's runtime folder that this instance then holds until it ends.
bool PrevInstance();
} // namespace App
