#pragma once

#include <QString>
#include <vector>

// A wave file decoded for the device: interleaved stereo float frames at the device's rate.
// Immutable once made; the mixer reads it from the audio thread while the UI thread holds it.
struct Sample {
    QString path;
    std::vector<float> frames;

    qint64 FrameCount() const { return static_cast<qint64>(frames.size() / 2); }
};
