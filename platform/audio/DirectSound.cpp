/*
 * Checks the requested format, fetches the decoded sample from the shared cache at the mixer's
 * rate, and wraps it in a buffer that shares ownership of the device.
 */
#include "audio/DirectSound.h"

#include "audio/SampleCache.h"

DirectSound::DirectSound(std::shared_ptr<AudioDevice> device) : device_(std::move(device)) {}

bool DirectSound::SetCooperativeLevel(QWidget* window, long level) {
    return window && level >= DSSCL_NORMAL && level <= DSSCL_WRITEPRIMARY;
}

std::unique_ptr<DirectSoundBuffer> DirectSound::CreateSoundBufferFromFile(const QString& path,
                                                                          const DSBUFFERDESC& desc) {
    const WAVEFORMATEX& format = desc.fxFormat;
    // Only the format tag and the channel count are checked; the record's other fields have no
    // effect.
    if (format.nFormatTag != WAVE_FORMAT_PCM || format.nChannels < 1 || format.nChannels > 2)
        return nullptr;
    std::shared_ptr<const Sample> sample = SampleCache::Instance().Get(path, device_->Voices().Rate());
    if (!sample)
        return nullptr;
    return std::make_unique<DirectSoundBuffer>(device_, std::move(sample), desc.lFlags);
}
