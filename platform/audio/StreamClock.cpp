#include "audio/StreamClock.h"

#include <algorithm>
#include <limits>

namespace {
constexpr double Unset = std::numeric_limits<double>::infinity();
}

StreamClock::StreamClock(int rate) : rate_(rate), blockFrames_(std::max(1, rate / 4)), warmUpFrames_(rate / 8) {
    minima_.fill(Unset);
}

double StreamClock::Update(double now, qint64 frame) {
    const double reading = now - static_cast<double>(frame) * 1000.0 / rate_;
    if (frame < warmUpFrames_)
        return reading;
    const qint64 block = frame / blockFrames_;
    for (qint64 next = std::max(block_ + 1, block - Blocks + 1); next <= block; ++next)
        minima_[static_cast<std::size_t>(next % Blocks)] = Unset;
    block_ = std::max(block_, block);
    double& minimum = minima_[static_cast<std::size_t>(block % Blocks)];
    minimum = std::min(minimum, reading);
    return *std::min_element(minima_.begin(), minima_.end());
}
