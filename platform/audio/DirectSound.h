#pragma once

#include "audio/AudioDevice.h"
#include "audio/DirectSoundBuffer.h"
#include "audio/DirectSoundTypes.h"

#include <QString>
#include <memory>

class QWidget;

// The sound device: makes sound buffers from wave files. All its buffers mix together.
class DirectSound {
public:
    explicit DirectSound(std::shared_ptr<AudioDevice> device);

    // UI thread only. Lets `window` use the device at `level` (DSSCL_NORMAL to
    // DSSCL_WRITEPRIMARY). The device is shared by the whole program anyway, so this only
    // checks its arguments: false for no window or an unknown level.
    bool SetCooperativeLevel(QWidget* window, long level);

    // UI thread only. A buffer holding the whole decoded wave file, or nullptr when the file
    // cannot be decoded (or a large file is still being decoded, see SampleCache) or the
    // description asks for no PCM format of one or two channels.
    // The buffer holds the sound at the device's own rate whatever rate the record names.
    std::unique_ptr<DirectSoundBuffer> CreateSoundBufferFromFile(const QString& path,
                                                                 const DSBUFFERDESC& desc);

private:
    std::shared_ptr<AudioDevice> device_;
};
