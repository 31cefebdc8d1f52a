#pragma once

#include "ScreenArea.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The pendulum line as reads of a strip across it show it, each read stamped with the steady
// clock, and the moments the line passes the vertical.
namespace PendulumLine {
using Area = ScreenArea;

// A picture of the strip, kept when it differs from the one before.
struct Picture {
    double time = 0;
    std::vector<std::uint32_t> pixels;
};

// A read of the strip that found a new picture or learnt that the strip was drawn to.
struct Mark {
    double time = 0;
    std::size_t picture = 0;
};

// What the reads of the strip found.
struct Reads {
    std::vector<Picture> pictures;
    std::vector<Mark> marks;

    // Takes a read at `moment`: keeps its picture when it changed, and marks the read when it
    // found a new picture or `drawn` tells that the strip was drawn to.
    void Add(double moment, const std::uint32_t* pixels, std::size_t count, bool drawn);
};

// A frame as the screen showed it: from its first read, the picture its last read found.
struct Frame {
    double time = 0;
    std::size_t picture = 0;
};

// Reads of one frame: a frame handed over in several pieces can be read half drawn; what is read
// within this time of the frame's first read belongs to it.
constexpr double FrameMergeMs = 3;

std::vector<Frame> Frames(const std::vector<Mark>& marks);

// Where the line crosses the strip in each picture, in window pixels (NaN where it does not
// show), against the strip without the line as the frames from `running` on show it.
std::vector<double> Centres(const Reads& reads, const std::vector<Frame>& frames, const Area& strip,
                            double running);

// Where the line stood at rest: its place in the last picture before `running` that shows it;
// `fallback` when none does.
double Vertical(const Reads& reads, const std::vector<double>& centres, double running, double fallback);

struct Crossing {
    double interpolated = 0; // between the last frame before the vertical and the first past it
    double firstPast = 0;    // the first frame at or past the vertical
    double gap = 0;          // between those two frames
};

// The moments the line passes `vertical`, of the frames from `from` to `to` that follow a frame
// which shows it.
std::vector<Crossing> Crossings(const std::vector<Frame>& frames, const std::vector<double>& centres,
                                double vertical, double from, double to);
} // namespace PendulumLine
