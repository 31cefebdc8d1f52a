/*
 * Turns the audio thread's reports into a line from frame number to clock time that other threads
 * read without locking. Report refits the line through StreamClock and publishes it; FrameAt and
 * MomentOf each work from one consistent copy. Restart only raises a flag, which the next Report
 * acts on, since clock_ and base_ belong to the audio thread.
 */
#include "audio/StreamTiming.h"

#include <cmath>

namespace {
// A report this far off the line is no jitter: the stream stood still or skipped.
constexpr double JumpMilliseconds = 100;
} // namespace

StreamTiming::StreamTiming(int rate) : rate_(rate), clock_(rate), perFrame_(1000.0 / rate) {}

void StreamTiming::Report(qint64 written, double heard) {
    const bool jumped =
        Known() && std::fabs(heard - MomentOf(static_cast<double>(written))) > JumpMilliseconds;
    // The exchange comes first so that a pending restart is used up even when the stream has also
    // jumped.
    if (restart_.exchange(false, std::memory_order_acq_rel) || jumped) {
        clock_.Restart();
        base_ = written;
    }
    // StreamClock gives the clock time of frame `base_` as it stands at `written`, plus the
    // drift.
    const auto frames = static_cast<double>(written - base_);
    const double origin = clock_.Update(heard, written - base_);
    const double drift = clock_.Drift();
    const double perFrame = 1000.0 / rate_ + drift;
    // Moves the origin from frame `base_` back to frame 0: at 48000 Hz without drift, frame 48000
    // as base heard at 5000 ms gives 4000.
    Publish(origin - drift * frames - perFrame * static_cast<double>(base_), perFrame);
    rendered_.store(written, std::memory_order_release);
    known_.store(true, std::memory_order_release);
}

void StreamTiming::Advance(qint64 written) {
    rendered_.store(written, std::memory_order_release);
}

void StreamTiming::Restart() {
    known_.store(false, std::memory_order_release);
    restart_.store(true, std::memory_order_release);
}

void StreamTiming::Publish(double origin, double perFrame) {
    const quint64 sequence = sequence_.load(std::memory_order_relaxed);
    sequence_.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    origin_.store(origin, std::memory_order_relaxed);
    perFrame_.store(perFrame, std::memory_order_relaxed);
    sequence_.store(sequence + 2, std::memory_order_release);
}

StreamTiming::Line StreamTiming::Read() const {
    // An odd or changed count means a write overlapped, so both values are read again.
    for (;;) {
        const quint64 before = sequence_.load(std::memory_order_acquire);
        const Line line{origin_.load(std::memory_order_relaxed), perFrame_.load(std::memory_order_relaxed)};
        std::atomic_thread_fence(std::memory_order_acquire);
        if (before % 2 == 0 && sequence_.load(std::memory_order_relaxed) == before)
            return line;
    }
}

double StreamTiming::FrameAt(double moment) const {
    const Line line = Read();
    return (moment - line.origin) / line.perFrame;
}

double StreamTiming::MomentOf(double frame) const {
    const Line line = Read();
    return line.origin + frame * line.perFrame;
}
