#pragma once

#include "audio/AudioDevice.h"
#include "audio/StreamTiming.h"

#include <memory>

class RtAudio;

// The default output of ALSA or, failing that, JACK, for machines without a PulseAudio
// server. Stereo float frames at the device's own rate, 1024 frames per callback.
class RtAudioDevice : public AudioDevice {
public:
    // UI thread only. Opens and starts the stream; nullptr when there is no device to play on.
    static std::unique_ptr<RtAudioDevice> Open();

    // UI thread only. Stops the stream before the mixer goes.
    ~RtAudioDevice() override;

    Mixer& Voices() override { return mixer_; }
    double FrameAt(double moment) const override { return timing_.FrameAt(moment); }
    double MomentOf(double frame) const override { return timing_.MomentOf(frame); }
    qint64 Rendered() override { return timing_.Rendered(); }
    bool Known() override { return timing_.Known(); }
    bool SinkSuspended() const override { return false; }
    // The stream runs from opening to closing: ALSA and JACK have no server that would let the
    // card sleep meanwhile.
    void Wake() override {}
    void Rest() override {}
    void Close() override;

    // Audio thread only. Fills the next `frames` frames; `now`: the clock time of this callback.
    // After an underflow (`ranDry`) the device has played silence for a while and every later
    // frame is heard that much later: the frames whose moment passed meanwhile are left out,
    // so that the ones rendered now are heard where the line places them.
    void Render(float* out, int frames, double now, bool ranDry);

private:
    explicit RtAudioDevice(int rate);

    Mixer mixer_;
    StreamTiming timing_;
    // Frames the device holds between a callback and the speaker.
    double latencyFrames_ = 0;
    std::unique_ptr<RtAudio> stream_;
};
