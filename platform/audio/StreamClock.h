#pragma once

#include <QtGlobal>
#include <array>
#include <cstddef>

// Ties the output stream's frame counter to the platform clock. Each report tells when a
// frame is heard (from the server's latency report, or a callback's time plus the device's
// buffer); its reading, that time minus the frames before it, is the clock time of frame 0,
// plus however late a callback woke where the time comes from a callback. The smallest
// reading of each quarter second is nearly free of that lateness. A straight line through those of the last
// eight seconds follows a sound card whose sample clock runs a little fast or slow; it is fitted by medians,
// so a few bad quarter seconds cannot tilt it. When the stream slips (an underrun delays every frame after
// it), the newest quarter seconds leave the line by far and the older ones are forgotten. The first callbacks
// fill the device's buffer at once and would read too early, so for the first eighth of a second the latest
// reading is taken and none is kept. Audio thread only.
class StreamClock {
public:
    explicit StreamClock(int rate);

    // `frame` is heard at `now` (milliseconds); returns the clock time of frame 0 as it stands
    // at this frame.
    double Update(double now, qint64 frame);
    // Milliseconds the clock time of frame 0 moves per frame: the sound card's drift.
    double Drift() const { return slope_; }
    // Forgets every report: the frames reported next, counted from 0 again, belong to a stream
    // that started anew.
    void Restart();

private:
    static constexpr int Blocks = 32;
    // Blocks it takes to fit the drift: two seconds.
    static constexpr std::size_t FitBlocks = 8;
    struct Minimum {
        double reading;
        double frame;
    };

    Minimum& Slot(qint64 block) { return minima_[static_cast<std::size_t>(block % Blocks)]; }
    void Refit();

    int rate_;
    qint64 blockFrames_;
    qint64 warmUpFrames_;
    qint64 block_ = -1;
    std::array<Minimum, Blocks> minima_{};
    bool fitted_ = false;
    double slope_ = 0;
    double height_ = 0;
};
