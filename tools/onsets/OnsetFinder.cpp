#include "OnsetFinder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>

namespace {
// The level before a click is taken over this span, which ends shortly before the click so that
// the click's own first cycles do not count against it.
constexpr double baselineFromMs = 25.0;
constexpr double baselineToMs = 5.0;
// The click's peak is sought this long after its detection.
constexpr double peakWindowMs = 10.0;
// A click whose onset falls this close to the start of the recording was most likely already
// sounding when the recording began: where it really began is not in the file.
constexpr double cutAtStartMs = 1.0;

std::vector<float> Rectified(const std::vector<float>& samples, int channels) {
    const std::size_t width = static_cast<std::size_t>(std::max(channels, 1));
    std::vector<float> level(samples.size() / width);
    for (std::size_t frame = 0; frame < level.size(); ++frame) {
        float loudest = 0.f;
        for (std::size_t channel = 0; channel < width; ++channel) {
            loudest = std::max(loudest, std::fabs(samples[frame * width + channel]));
        }
        level[frame] = loudest;
    }
    return level;
}

// For every frame f, the highest level in frames f - from to f - to (0 before the start).
std::vector<float> Baseline(const std::vector<float>& level, long from, long to) {
    const long length = static_cast<long>(level.size());
    std::vector<float> baseline(level.size(), 0.f);
    std::deque<long> candidates; // frames in the span, their levels falling
    for (long frame = 0; frame < length; ++frame) {
        const long entering = frame - to;
        if (entering >= 0) {
            while (!candidates.empty() && level[candidates.back()] <= level[entering]) {
                candidates.pop_back();
            }
            candidates.push_back(entering);
        }
        while (!candidates.empty() && candidates.front() < frame - from) {
            candidates.pop_front();
        }
        if (!candidates.empty()) {
            baseline[frame] = level[candidates.front()];
        }
    }
    return baseline;
}

long Frames(double ms, double rate) {
    return std::lround(ms * rate / 1000.0);
}
} // namespace

OnsetFinder::OnsetFinder(Settings settings) : settings_(settings) {}

std::vector<OnsetFinder::Click> OnsetFinder::Find(const std::vector<float>& samples, int channels,
                                                  double rate) const {
    const std::vector<float> level = Rectified(samples, channels);
    const std::vector<float> baseline =
        Baseline(level, Frames(baselineFromMs, rate), Frames(baselineToMs, rate));
    const long length = static_cast<long>(level.size());
    const float filePeak = level.empty() ? 0.f : *std::max_element(level.begin(), level.end());
    const double threshold = std::max(settings_.detectFraction * filePeak, settings_.floorLevel);
    const long holdOff = std::max(Frames(settings_.holdOffMs, rate), 1L);
    const long peakWindow = std::max(Frames(peakWindowMs, rate), 1L);
    const long lookBack = Frames(baselineToMs, rate);
    const long cutAtStart = Frames(cutAtStartMs, rate);

    std::vector<Click> clicks;
    long armedFrom = 0;
    for (long frame = 0; frame < length; ++frame) {
        if (frame < armedFrom || level[frame] < threshold ||
            level[frame] < settings_.riseRatio * baseline[frame]) {
            continue;
        }
        const long peakEnd = std::min(frame + peakWindow, length);
        const float peak = *std::max_element(level.begin() + frame, level.begin() + peakEnd);
        // Above whatever still sounded before the click, so its onset lies in the click itself.
        const double onsetLevel = std::min<double>(
            peak, std::max(std::min(settings_.onsetFraction, 1.0) * peak, 1.0001 * baseline[frame]));
        long onset = std::max(frame - lookBack, armedFrom);
        while (level[onset] < onsetLevel) {
            ++onset;
        }
        if (onset >= cutAtStart)
            clicks.push_back({onset, peak});
        armedFrom = frame + holdOff;
    }
    return clicks;
}
