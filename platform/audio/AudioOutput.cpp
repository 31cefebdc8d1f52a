#include "audio/AudioOutput.h"

#include "audio/PulseDevice.h"
#include "audio/RtAudioDevice.h"

#include <QGuiApplication>
#include <optional>

namespace {
std::optional<std::shared_ptr<AudioDevice>>& Current() {
    static std::optional<std::shared_ptr<AudioDevice>> device;
    return device;
}
} // namespace

std::shared_ptr<AudioDevice> AudioOutput::Device() {
    if (!Current()) {
        std::shared_ptr<AudioDevice> device =
            PulseDevice::Open(QCoreApplication::applicationName(), QGuiApplication::desktopFileName());
        if (!device)
            device = RtAudioDevice::Open();
        Current() = std::move(device);
    }
    return *Current();
}

void AudioOutput::Install(std::shared_ptr<AudioDevice> device) {
    Current() = std::move(device);
}

void AudioOutput::Reset() {
    Current().reset();
}
