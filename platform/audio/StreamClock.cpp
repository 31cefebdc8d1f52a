#include "audio/StreamClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double Unset = std::numeric_limits<double>::infinity();
// Further than this from the line, in milliseconds, a quarter second's minimum is no jitter.
constexpr double Slip = 1.5;

template <std::size_t N>
double Median(std::array<double, N>& values, std::size_t count) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(count / 2);
    std::nth_element(values.begin(), middle, values.begin() + static_cast<std::ptrdiff_t>(count));
    return *middle;
}
} // namespace

StreamClock::StreamClock(int rate) : rate_(rate), blockFrames_(std::max(1, rate / 4)), warmUpFrames_(rate / 8) {
    minima_.fill({Unset, 0});
}

double StreamClock::Update(double now, qint64 frame) {
    const double reading = now - static_cast<double>(frame) * 1000.0 / rate_;
    if (frame < warmUpFrames_)
        return reading;
    const qint64 block = frame / blockFrames_;
    if (block > block_) {
        for (qint64 next = std::max(block_ + 1, block - Blocks + 1); next <= block; ++next)
            Slot(next) = {Unset, 0};
        block_ = block;
        Refit();
    }
    Minimum& minimum = Slot(block_);
    if (reading < minimum.reading)
        minimum = {reading, static_cast<double>(frame)};
    if (fitted_)
        return height_ + slope_ * static_cast<double>(frame);
    double smallest = Unset;
    for (const Minimum& each : minima_)
        smallest = std::min(smallest, each.reading);
    return smallest;
}

// The line through the minima of the finished blocks: its slope is the median of the slopes
// between pairs, its height the median of what each minimum gives with that slope.
void StreamClock::Refit() {
    std::array<Minimum, Blocks> finished;
    std::size_t count = 0;
    for (qint64 block = block_ - Blocks + 1; block < block_; ++block) {
        if (block >= 0 && Slot(block).reading != Unset)
            finished[count++] = Slot(block);
    }
    fitted_ = count >= 3;
    if (!fitted_)
        return;
    std::array<double, Blocks*(Blocks - 1) / 2> slopes;
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j)
            slopes[pairs++] = (finished[j].reading - finished[i].reading) / (finished[j].frame - finished[i].frame);
    }
    slope_ = Median(slopes, pairs);
    std::array<double, Blocks> heights;
    for (std::size_t i = 0; i < count; ++i)
        heights[i] = finished[i].reading - slope_ * finished[i].frame;
    height_ = Median(heights, count);

    const double newest = finished[count - 1].reading - slope_ * finished[count - 1].frame - height_;
    const double before = finished[count - 2].reading - slope_ * finished[count - 2].frame - height_;
    const bool slipped = std::fabs(newest) > Slip && std::fabs(before) > Slip && (newest > 0) == (before > 0);
    if (count > 3 && slipped) {
        for (qint64 block = block_ - Blocks + 1; block < block_ - 2; ++block) {
            if (block >= 0)
                Slot(block) = {Unset, 0};
        }
        fitted_ = false;
    }
}
