#pragma once

// Lets the events that are waiting run, from inside a handler.
void DoEvents();
