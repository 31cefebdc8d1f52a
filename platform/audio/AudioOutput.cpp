#include "audio/AudioOutput.h"

#include "audio/RtAudioDevice.h"

#include <optional>

namespace {
std::optional<std::shared_ptr<AudioDevice>>& Current() {
    static std::optional<std::shared_ptr<AudioDevice>> device;
    return device;
}
} // namespace

std::shared_ptr<AudioDevice> AudioOutput::Device() {
    if (!Current())
        Current() = std::shared_ptr<AudioDevice>(RtAudioDevice::Open());
    return *Current();
}

void AudioOutput::Install(std::shared_ptr<AudioDevice> device) {
    Current() = std::move(device);
}

void AudioOutput::Reset() {
    Current().reset();
}
