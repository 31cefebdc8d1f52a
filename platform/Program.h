#pragma once

#include <functional>

// Ends the program. During start-up, before the event loop runs, it ends at once: the start-up
// code unwinds to StartProgram, and main returns. Inside the event loop, the loop ends as soon
// as the handler that called it returns.
void EndProgram();

// Runs the start-up code `start`; false when it ended the program.
bool StartProgram(const std::function<void()>& start);

// Tests record the end instead of suffering it; an empty handler restores the real end.
void SetEndProgramHandler(std::function<void()> handler);
