#pragma once

#include <QString>
#include <functional>

// What both programs' main does: chooses the window system and the drawing transport, makes
// the application object known as `name` (and its desktop entry org.tiktavo.`name`), runs
// `start` and then the event loop, and ends the sound output's threads before returning the
// loop's exit code.
int RunProgram(int argc, char** argv, const QString& name, const std::function<void()>& start);
