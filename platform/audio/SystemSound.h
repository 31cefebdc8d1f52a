#pragma once

#include "audio/Cue.h"

#include <QString>

// Play flag of the simple sound call: return at once while the sound plays on.
constexpr unsigned SND_ASYNC = 0x0001;

// UI thread only. Plays the wave file at `path` once from `cue` on, and returns at once; the
// sound this call started before is cut where the new one begins. Only SND_ASYNC play is offered. False,
// without a message, when the flags ask for more, the file cannot be played or there is no
// sound device.
bool sndPlaySound(const QString& path, unsigned flags, const Cue& cue);
