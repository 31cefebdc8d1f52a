#pragma once

#include "audio/Mixer.h"

// Where the mixed voices go: a sound card stream or, in tests, memory.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // UI thread only. The mixer this device sounds.
    virtual Mixer& Voices() = 0;
};
