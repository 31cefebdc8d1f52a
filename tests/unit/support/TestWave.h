#pragma once

#include <QString>

// Writes a short 16-bit mono click at 44.1 kHz to `path`, for sound folders made by tests.
// False when the file cannot be written.
bool WriteTestClick(const QString& path, int frames = 2205);
