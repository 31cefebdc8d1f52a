#pragma once

#include <functional>

// Ends the program at once, wherever it is, without unwinding the handlers that run.
void EndProgram();

// Tests record the end instead of suffering it; an empty handler restores the real end.
void SetEndProgramHandler(std::function<void()> handler);
