#include "audio/AudioOutput.h"

#include "Clock.h"
#include "audio/PulseDevice.h"
#include "audio/RtAudioDevice.h"
#include "audio/SampleCache.h"

#include <QGuiApplication>
#include <optional>

namespace {
// The device in use. However the program ends, the device's threads stop before the clock
// they read goes: the clock is made first, so it is destroyed last.
struct Holder {
    std::optional<std::shared_ptr<AudioDevice>> device;

    ~Holder() { Close(); }
    void Close() {
        if (device && *device)
            (*device)->Close();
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
    if (!current.device) {
        std::shared_ptr<AudioDevice> device =
            PulseDevice::Open(QCoreApplication::applicationName(), QGuiApplication::desktopFileName());
        if (!device)
            device = RtAudioDevice::Open();
        current.device = std::move(device);
    }
    return *current.device;
}

void AudioOutput::Install(std::shared_ptr<AudioDevice> device) {
    Current().device = std::move(device);
}

void AudioOutput::Reset() {
    SampleCache::Instance().Stop();
    Holder& current = Current();
    current.Close();
    current.device.reset();
}
