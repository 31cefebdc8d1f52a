#pragma once

#include "audio/StreamClock.h"

#include <QtGlobal>
#include <atomic>

// When each frame of the output stream is heard, in milliseconds of the platform clock, and
// how far the stream has been rendered. The audio thread reports after every block it hands to
// the sound server: the frames written so far and when the last of them will be heard, from
// the server's own latency report. A line fitted to those reports (StreamClock) maps frames to
// clock time both ways; any thread reads it without locking.
//
// A stream that starts anew (opened again after the server came back, or played again after a
// rest) says so with Restart: the line then starts afresh from the new stream's first report,
// so that it counts the new stream's own latency. A report far off the line (the sink stood
// still for a while, as a suspended one does) starts it afresh too.
class StreamTiming {
public:
    explicit StreamTiming(int rate);

    // Audio thread only. `written` frames have been handed over; the last of them is heard
    // at clock time `heard`.
    void Report(qint64 written, double heard);
    // Audio thread only. Frames counted on with no report: written before the stream says it
    // plays, or skipped along the line while no server listens.
    void Advance(qint64 written);
    // Any thread, while the stream can report nothing (it is stopped, or not open yet): the
    // next report starts the line afresh, and Known is false until then. FrameAt and MomentOf
    // go on along the line last published meanwhile, so that a stream opened again can be
    // brought onto it.
    void Restart();

    // Any thread. The frame heard at clock time `moment`, with fractions.
    double FrameAt(double moment) const;
    // Any thread. The clock time at which `frame` is heard.
    double MomentOf(double frame) const;
    // Any thread. Frames rendered so far: a voice placed before this frame sounds late.
    qint64 Rendered() const { return rendered_.load(std::memory_order_acquire); }
    // Any thread. Whether the line rests on a report since the stream last started.
    bool Known() const { return known_.load(std::memory_order_acquire); }

private:
    struct Line {
        double origin;
        double perFrame;
    };
    void Publish(double origin, double perFrame);
    // The line as the audio thread last published it, never half written.
    Line Read() const;

    const int rate_;
    // Audio thread: the reports since the stream started, counted from frame `base_`.
    StreamClock clock_;
    qint64 base_ = 0;
    std::atomic<bool> restart_{true};
    std::atomic<qint64> rendered_{0};
    std::atomic<bool> known_{false};
    // The line: frame f is heard at origin + f * perFrame. Guarded by a sequence counter,
    // odd while the audio thread writes.
    std::atomic<quint64> sequence_{0};
    std::atomic<double> origin_{0};
    std::atomic<double> perFrame_;
};
