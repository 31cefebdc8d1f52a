#include "audio/StreamClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double Unset = std::numeric_limits<double>::infinity();
// Further than this from the line, in milliseconds, a quarter second's minimum is no jitter.
constexpr double Slip = 1.5;

template <std::size_t N> double Median(std::array<double, N>& values, std::size_t count) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(count / 2);
    std::nth_element(values.begin(), middle, values.begin() + static_cast<std::ptrdiff_t>(count));
    return *middle;
}
} // namespace

StreamClock::StreamClock(int rate)
    : rate_(rate), blockFrames_(std::max(1, rate / 4)), warmUpFrames_(rate / 8) {
    Restart();
}

void StreamClock::Restart() {
    minima_.fill({Unset, 0});
    block_ = -1;
    fitted_ = false;
    slope_ = 0;
    height_ = 0;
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
    return minimum.reading;
}

// The line through the minima of the finished blocks: its slope is the median of the slopes
// between pairs, its height the median of what each minimum gives with that slope. Until two
// seconds of blocks are there (at the start and after a slip) the slope stays as it was and
// the lower of the two newest minima gives the height.
void StreamClock::Refit() {
    std::array<Minimum, Blocks> finished;
    std::size_t count = 0;
    for (qint64 block = block_ - Blocks + 1; block < block_; ++block) {
        if (block >= 0 && Slot(block).reading != Unset)
            finished[count++] = Slot(block);
    }
    fitted_ = count > 0;
    if (!fitted_)
        return;
    const bool enough = count >= FitBlocks;
    if (enough) {
        std::array<double, Blocks*(Blocks - 1) / 2> slopes;
        std::size_t pairs = 0;
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t j = i + 1; j < count; ++j)
                slopes[pairs++] =
                    (finished[j].reading - finished[i].reading) / (finished[j].frame - finished[i].frame);
        }
        slope_ = Median(slopes, pairs);
    }
    std::array<double, Blocks> heights;
    for (std::size_t i = 0; i < count; ++i)
        heights[i] = finished[i].reading - slope_ * finished[i].frame;
    const double newest = heights[count - 1];
    const double before = count > 1 ? heights[count - 2] : newest;
    if (!enough) {
        height_ = std::min(newest, before);
        return;
    }
    height_ = Median(heights, count);

    // A slip moves every reading after it by the same amount; the drift stays as it was.
    const bool slipped = std::fabs(newest - height_) > Slip && std::fabs(before - height_) > Slip &&
                         (newest > height_) == (before > height_);
    if (slipped) {
        for (qint64 block = block_ - Blocks + 1; block < block_ - 2; ++block) {
            if (block >= 0)
                Slot(block) = {Unset, 0};
        }
        height_ = std::min(newest, before);
    }
}
