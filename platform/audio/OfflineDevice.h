#pragma once

#include "audio/AudioDevice.h"

#include <atomic>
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

    double FrameAt(double moment) const override;
    double MomentOf(double frame) const override;
    qint64 Rendered() const override { return rendered_; }

    // UI thread only. Every voice started so far, in the order they started.
    const std::vector<StartedVoice>& Started() const { return mixer_.StartLog(); }

private:
    Mixer mixer_;
    double origin_;
    int period_;
    std::atomic<qint64> rendered_{0};
};
