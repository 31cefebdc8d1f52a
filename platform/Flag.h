#pragma once

#include <QtGlobal>

// The system's flags: signed 16-bit, True is -1 and False is 0.
using Flag = qint16;
constexpr Flag FlagTrue = -1;
constexpr Flag FlagFalse = 0;

constexpr Flag ToFlag(bool value) { return value ? FlagTrue : FlagFalse; }
