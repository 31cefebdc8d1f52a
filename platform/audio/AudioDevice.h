#pragma once

#include "audio/Mixer.h"

// Where the mixed voices go: a sound card stream or, in tests, memory.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // UI thread only. The mixer this device sounds.
    virtual Mixer& Voices() = 0;

    // Any thread. The frame of the stream heard at `moment` (milliseconds of the platform
    // clock), with fractions, and the other way round.
    virtual double FrameAt(double moment) const = 0;
    virtual double MomentOf(double frame) const = 0;
    // Any thread. Frames rendered so far: a voice cued before this frame has been missed, and
    // a beat before it can no longer be taken back.
    virtual qint64 Rendered() const = 0;
};
