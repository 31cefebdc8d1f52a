#pragma once

#include "audio/DirectSound.h"

#include <QString>
#include <memory>

// The root object that hands out the sound device.
class DirectX7 {
public:
    // UI thread only. The sound device named by `guid`; the empty text is the default device,
    // the only one there is. nullptr when there is no device.
    std::unique_ptr<DirectSound> DirectSoundCreate(const QString& guid);
};
