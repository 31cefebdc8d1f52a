#pragma once

#include "audio/AudioDevice.h"

#include <memory>

class RtAudio;

// The default output of the first sound system that has one: PulseAudio, then ALSA, then
// JACK. Stereo float frames at the device's own rate, 1024 frames per callback.
class RtAudioDevice : public AudioDevice {
public:
    // UI thread only. Opens and starts the stream; nullptr when there is no device to play on.
    static std::unique_ptr<RtAudioDevice> Open();

    // UI thread only. Stops the stream before the mixer goes.
    ~RtAudioDevice() override;

    // UI thread only.
    Mixer& Voices() override { return mixer_; }

private:
    explicit RtAudioDevice(int rate);

    Mixer mixer_;
    std::unique_ptr<RtAudio> stream_;
};
