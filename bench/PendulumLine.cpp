/*
 * Turns timed reads of a strip of pixels into the moments a moving line passes its rest position.
 * Reads::Add gathers the pictures and marks, Frames merges the marks into frames, Centres places
 * the line in each picture, Vertical picks the rest position and Crossings looks for changes of
 * side between neighbouring frames. Marks and frames refer to pictures by index, and centres has
 * one entry per picture, so all of them must come from the same Reads. A picture without a visible
 * line has a NaN centre, which the later steps skip.
 */
#include "PendulumLine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace PendulumLine {
namespace {
// The strip without the line: for each pixel, the value it held longest while running. The
// line passes any one pixel only for a moment of each swing.
std::vector<std::uint32_t> Background(const Reads& reads, const std::vector<Frame>& frames, double from) {
    const std::size_t count = reads.pictures.front().pixels.size();
    std::vector<std::uint32_t> background(count);
    std::vector<std::pair<std::uint32_t, double>> held;
    for (std::size_t pixel = 0; pixel < count; ++pixel) {
        held.clear();
        // A frame lasts until the next one starts, so the last frame has no known duration and is
        // left out.
        for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
            if (frames[i].time >= from)
                held.emplace_back(reads.pictures[frames[i].picture].pixels[pixel],
                                  frames[i + 1].time - frames[i].time);
        }
        // Sorting puts equal values side by side, so one pass can add up the time each was held,
        // even over separate swings.
        std::sort(held.begin(), held.end());
        double best = -1;
        for (std::size_t i = 0; i < held.size();) {
            double total = 0;
            std::size_t j = i;
            for (; j < held.size() && held[j].first == held[i].first; ++j)
                total += held[j].second;
            if (total > best) {
                best = total;
                background[pixel] = held[i].first;
            }
            i = j;
        }
    }
    return background;
}

// Where the line crosses the strip: the middle of the longest run of pixels that differ from
// the background, averaged over the strip's rows, in window pixels; NaN if no row shows it.
double LineCentre(const std::vector<std::uint32_t>& pixels, const std::vector<std::uint32_t>& background,
                  const Area& strip) {
    double sum = 0;
    int rows = 0;
    for (int row = 0; row < strip.height; ++row) {
        const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(strip.width);
        int bestFirst = 0;
        int bestLength = 0;
        for (int x = 0; x < strip.width;) {
            // Only the low 24 bits are compared; a difference in the top byte alone does not
            // count.
            if (((pixels[base + x] ^ background[base + x]) & 0xffffff) == 0) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < strip.width && ((pixels[base + x] ^ background[base + x]) & 0xffffff) != 0)
                ++x;
            if (x - first > bestLength) {
                bestLength = x - first;
                bestFirst = first;
            }
        }
        // A single differing pixel is not taken for the line. With the strip at x 100, a run of 5
        // pixels from 10 gives 112.5.
        if (bestLength >= 2) {
            sum += strip.x + bestFirst + bestLength / 2.0;
            ++rows;
        }
    }
    return rows > 0 ? sum / rows : std::numeric_limits<double>::quiet_NaN();
}
} // namespace

void Reads::Add(double moment, const std::uint32_t* pixels, std::size_t count, bool drawn) {
    const bool changed =
        pictures.empty() || !std::equal(pixels, pixels + count, pictures.back().pixels.begin());
    if (changed)
        pictures.push_back({moment, std::vector<std::uint32_t>(pixels, pixels + count)});
    // A drawn but unchanged strip still gets a mark, pointing at the last picture, so a frame in
    // which nothing moved is counted.
    if (changed || drawn)
        marks.push_back({moment, pictures.size() - 1});
}

std::vector<Frame> Frames(const std::vector<Mark>& marks) {
    std::vector<Frame> frames;
    for (const Mark& mark : marks) {
        // Measured from the frame's first read, so merging cannot chain: marks at 0, 2 and 4 ms
        // give frames at 0 and 4, the first with the picture of 2.
        if (!frames.empty() && mark.time - frames.back().time < FrameMergeMs)
            frames.back().picture = mark.picture;
        else
            frames.push_back({mark.time, mark.picture});
    }
    return frames;
}

std::vector<double> Centres(const Reads& reads, const std::vector<Frame>& frames, const Area& strip,
                            double running) {
    std::vector<double> centres;
    if (reads.pictures.empty())
        return centres;
    const std::vector<std::uint32_t> background = Background(reads, frames, running);
    for (const Picture& picture : reads.pictures)
        centres.push_back(LineCentre(picture.pixels, background, strip));
    return centres;
}

double Vertical(const Reads& reads, const std::vector<double>& centres, double running, double fallback) {
    double vertical = fallback;
    for (std::size_t i = 0; i < reads.pictures.size() && reads.pictures[i].time < running; ++i) {
        if (!std::isnan(centres[i]))
            vertical = centres[i];
    }
    return vertical;
}

std::vector<Crossing> Crossings(const std::vector<Frame>& frames, const std::vector<double>& centres,
                                double vertical, double from, double to) {
    std::vector<Crossing> crossings;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].time < from || frames[i].time >= to)
            continue;
        const double here = centres[frames[i].picture] - vertical;
        const double before = centres[frames[i - 1].picture] - vertical;
        if (std::isnan(here) || std::isnan(before))
            continue;
        // A frame exactly on the vertical counts when it is reached, so leaving it is not a second
        // crossing: offsets -4, 0, 3 give one.
        if (before != 0 && (here == 0 || (here > 0) != (before > 0))) {
            // Offsets -6 then 2 give 0.75, so frames at 100 and 116 ms place the crossing at 112.
            const double share = before / (before - here);
            crossings.push_back({frames[i - 1].time + share * (frames[i].time - frames[i - 1].time),
                                 frames[i].time, frames[i].time - frames[i - 1].time});
        }
    }
    return crossings;
}
} // namespace PendulumLine
