#pragma once

#include "audio/Cue.h"

#include <cmath>

// Sounds are cued a little into the stream, at 44.1 kHz: the frame for a moment in milliseconds.
inline qint64 FrameOf(double moment) {
    return std::llround((moment + 50) * 44100 / 1000.0);
}

inline Cue CueAt(double moment) {
    Cue cue;
    cue.frame = FrameOf(moment);
    cue.moment = moment;
    return cue;
}
