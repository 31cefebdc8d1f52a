#pragma once

#include <Qt>

// Mouse buttons as bits: 1 left, 2 right, 4 middle.
int ButtonBits(Qt::MouseButtons buttons);
// Keyboard modifiers as bits: 1 shift, 2 control, 4 alt.
int ShiftBits(Qt::KeyboardModifiers modifiers);
