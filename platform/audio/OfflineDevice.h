#pragma once

#include "audio/AudioDevice.h"

#include <vector>

// A device that renders into memory when told to, for tests. Its frames follow the clock
// exactly: frame 0 sounds at clock time `origin`, and each later frame 1/rate second after.
// It renders in pieces of `period` frames, as a sound card's callbacks would, and keeps a
// log of every voice it started.
class OfflineDevice : public AudioDevice {
public:
    explicit OfflineDevice(int rate = 44100, double origin = 0, int period = 512);

    // UI thread only.
    Mixer& Voices() override { return mixer_; }

    // UI thread only. Renders the next `frames` frames and returns them, interleaved stereo.
    std::vector<float> Render(qint64 frames);

    // UI thread only. Renders every frame that sounds before clock time `moment`.
    std::vector<float> RenderUntil(double moment);

    // UI thread only. Frames rendered so far.
    qint64 FramesRendered() const { return rendered_; }

    // Any thread. The frame that sounds at clock time `moment`, to the nearest frame.
    qint64 FrameAt(double moment) const;

    // UI thread only. Every voice started so far, in the order they started.
    const std::vector<StartedVoice>& Started() const { return mixer_.StartLog(); }

private:
    Mixer mixer_;
    double origin_;
    int period_;
    qint64 rendered_ = 0;
};
