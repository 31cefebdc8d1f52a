#pragma once

#include "Flag.h"
#include "audio/DirectSoundBuffer.h"

#include <memory>

namespace DX7Sound {
// One entry of the slot table: a sound buffer made from a wave file.
struct SoundSlot {
    // False until a buffer has been made for the slot; True from the first successful load on.
    Flag Loaded = FlagFalse;
    // The slot's current buffer; empty until the first successful load.
    std::unique_ptr<DirectSoundBuffer> Buffer;
};
} // namespace DX7Sound
