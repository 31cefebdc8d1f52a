#pragma once

#include "audio/Sample.h"

#include <QString>
#include <atomic>
#include <memory>

// Decodes a wave file (8, 16, 24 or 32-bit PCM, 32 or 64-bit float; mono or stereo; 8 to
// 192 kHz; at most a minute long) into stereo float frames at `rate`, resampled once.
// A file that is missing, unreadable, empty, truncated, not a wave file or too long gives
// nullptr, as does a rate or a length beyond the limits below (docs/decisions says why); the
// decoder never returns an empty sample. It reads plain files only, through one descriptor
// that it checked: a pipe, a device file, a folder, or a link to one of them, even one put in
// a file's place while it is being opened, is refused at once and never waited on.
// A missing file name is matched without regard to letter case, as Windows does
// (CaseBlindPath.h); the sample keeps `path` as its path.
// With `cancel` set, a decoding under way on another thread gives up within a few milliseconds
// and gives nullptr.
// Any thread; call it on the UI thread or a worker, never from the audio callback.
std::shared_ptr<const Sample> DecodeWave(const QString& path, int rate,
                                         const std::atomic<bool>* cancel = nullptr);

namespace WaveLimits {
constexpr int MinRate = 8000;
constexpr int MaxRate = 192000;
constexpr double MaxSeconds = 60;
} // namespace WaveLimits
