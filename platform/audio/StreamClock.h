#pragma once

#include <QtGlobal>

#include <array>

// Ties the output stream's frame counter to the platform clock. Each callback tells when it
// ran and which frame it writes; a callback that wakes late only raises its reading, so the
// smallest reading of the last two seconds gives the clock time of frame 0 without the
// wake-up jitter. Sliding the window keeps up with a device clock that drifts. The first
// callbacks fill the device's buffer at once and would read too early, so for the first
// eighth of a second the latest reading is taken and none is kept.
// Audio thread only.
class StreamClock {
public:
    explicit StreamClock(int rate);

    // The callback that writes `frame` runs at `now` (milliseconds); returns the clock time of
    // frame 0.
    double Update(double now, qint64 frame);

private:
    static constexpr int Blocks = 8;
    int rate_;
    qint64 blockFrames_;
    qint64 warmUpFrames_;
    qint64 block_ = -1;
    std::array<double, Blocks> minima_{};
};
