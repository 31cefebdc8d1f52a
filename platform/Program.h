#pragma once

#include <functional>

// Ends the program. Its caller returns at once, and so does every caller above it: each that
// called something which may end the program checks ProgramEnded. Before the event loop runs,
// the start-up code so returns to StartProgram and the loop never starts; inside the loop, the
// loop ends as soon as the handler that called it returns.
void EndProgram();

// Whether EndProgram was called since the start-up code began.
bool ProgramEnded();

// Runs the start-up code `start`; false when it ended the program.
bool StartProgram(const std::function<void()>& start);
