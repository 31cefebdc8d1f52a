#include "audio/AudioOutput.h"

#include "Clock.h"
#include "audio/PulseDevice.h"
#include "audio/RtAudioDevice.h"
#include "audio/SampleCache.h"

#include <QGuiApplication>
#include <cstdio>
#include <optional>

namespace {
// The device in use. However the program ends, the device's threads stop before the clock
// they read goes: the clock is made first, so it is destroyed last.
struct Holder {
    std::optional<std::shared_ptr<AudioDevice>> device;
    // While no device was found: the PulseAudio stream that waits for a server.
    std::shared_ptr<PulseDevice> waiting;

    ~Holder() { Close(); }
    void Close() {
        if (device && *device)
            (*device)->Close();
        if (waiting)
            waiting->Close();
    }
};

Holder& Current() {
    PlatformClock::Current();
    static Holder holder;
    return holder;
}
} // namespace

std::shared_ptr<AudioDevice> AudioOutput::Device() {
    Holder& current = Current();
    if (current.device)
        return *current.device;
    std::unique_ptr<PulseDevice> pulse =
        PulseDevice::Open(QCoreApplication::applicationName(), QGuiApplication::desktopFileName());
    if (pulse && pulse->Reached()) {
        current.device = std::move(pulse);
    } else if (std::unique_ptr<RtAudioDevice> device = RtAudioDevice::Open()) {
        current.device = std::move(device);
    } else {
        current.device = nullptr;
        current.waiting = std::move(pulse);
        if (current.waiting)
            std::fprintf(stderr, "No sound output; waiting for a sound server.\n");
    }
    return *current.device;
}

std::shared_ptr<AudioDevice> AudioOutput::DeviceForRun() {
    Holder& current = Current();
    if (current.waiting && current.waiting->Reached())
        current.device = std::move(current.waiting);
    return Device();
}

void AudioOutput::Install(std::shared_ptr<AudioDevice> device) {
    Holder& current = Current();
    current.waiting.reset();
    current.device = std::move(device);
}

void AudioOutput::Reset() {
    SampleCache::Instance().Stop();
    Holder& current = Current();
    current.Close();
    current.device.reset();
    current.waiting.reset();
}
