#pragma once

#include "audio/AudioDevice.h"

#include <memory>
#include <vector>

// A device that renders into memory, for tests and for a machine without sound. Its frames
// follow the clock exactly: frame 0 sounds at clock time `origin`, and each later frame 1/rate
// second after. It renders in pieces of `period` frames, as a sound card's callbacks would, and
// keeps a log of every voice it started.
//
// It renders when told to (Render, RenderUntil), or as a sound server pulls a stream (Pull):
// every frame heard up to the output latency after the clock's time. A pull that comes after
// everything rendered has been heard finds the stream run dry, as a stalled program's does:
// the server has played silence meanwhile and goes on with the frame heard now, so the frames
// whose moment has passed are skipped. A sink that stops taking frames is played by Suspend
// and Resume, a stream stopped at rest by Cork.
class OfflineDevice : public AudioDevice {
public:
    explicit OfflineDevice(int rate = 44100, double origin = 0, int period = 512);

    // A device that pulls by itself, whenever the state of its stream is asked for (Rendered,
    // Known), up to the platform clock's time: for a machine without sound, and for windows
    // under test that run on a manual clock. Like every device it is asked on the UI thread
    // only.
    static std::shared_ptr<OfflineDevice> FollowingTheClock(int rate, int period = 512);

    // UI thread only.
    Mixer& Voices() override { return mixer_; }

    // UI thread only. Renders the next `frames` frames and returns them, interleaved stereo.
    std::vector<float> Render(qint64 frames);

    // UI thread only. Renders every frame that sounds before clock time `moment`.
    std::vector<float> RenderUntil(double moment);

    // UI thread only. Renders what a sound server takes by clock time `now`: every frame heard
    // up to Latency() after it. Nothing while suspended or corked. The first pull after a
    // Resume or a Wake goes on from the last frame rendered, which is then heard Latency()
    // after `now`. With a latency, the frames heard before `now` that were not rendered in
    // time are skipped: the stream ran dry and played silence.
    void Pull(double now);

    // UI thread only. Milliseconds from a frame's rendering to its being heard, when pulled.
    void SetLatency(double milliseconds) { latency_ = milliseconds; }
    double Latency() const { return latency_; }

    // UI thread only. The sink stops taking frames, as a suspended one does, and takes them
    // again.
    void Suspend() { suspended_ = true; }
    void Resume();

    // UI thread only. The stream stops as a real one does once it has rested long enough; the
    // next Wake starts it again, and its timing is unknown until the next pull.
    void Cork();
    // UI thread only. Whether Rest was asked for after the last Wake.
    bool Resting() const { return resting_; }

    double FrameAt(double moment) const override;
    double MomentOf(double frame) const override;
    qint64 Rendered() override;
    bool Known() override;
    bool SinkSuspended() const override { return suspended_; }
    void Wake() override;
    void Rest() override { resting_ = true; }
    void Close() override {}

    // UI thread only. Every voice started so far, in the order they started.
    const std::vector<StartedVoice>& Started() const { return mixer_.StartLog(); }

private:
    // Pulls up to the platform clock's time when the device follows it.
    void Follow();

    Mixer mixer_;
    double origin_;
    int period_;
    double latency_ = 0;
    bool following_ = false;
    bool suspended_ = false;
    bool corked_ = false;
    // The next pull starts the frames again from its time.
    bool restart_ = false;
    bool known_ = true;
    bool resting_ = true;
};
