/*
 * Wraps the device from AudioOutput in a new DirectSound, turning down a named device before
 * asking for one.
 */
#include "audio/DirectX7.h"

#include "audio/AudioOutput.h"

std::unique_ptr<DirectSound> DirectX7::DirectSoundCreate(const QString& guid) {
    if (!guid.isEmpty())
        return nullptr;
    std::shared_ptr<AudioDevice> device = AudioOutput::Device();
    if (!device)
        return nullptr;
    return std::make_unique<DirectSound>(std::move(device));
}
