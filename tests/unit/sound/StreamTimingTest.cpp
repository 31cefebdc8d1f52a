#include "audio/StreamTiming.h"

#include <gtest/gtest.h>

namespace {
constexpr int Rate = 48000;

// A stream that hands the server 40 ms at a time and hears each block `latency` later.
struct Stream {
    StreamTiming timing{Rate};
    qint64 written = 0;
    double now = 1000;

    void Play(double until, double latency, double late = 0) {
        for (; now < until; now += 40) {
            written += Rate / 25;
            timing.Report(written, now + latency + late);
        }
    }
};
} // namespace

// A stream opened anew (the server came back) or played again after a rest knows nothing of
// its timing until its first report; the line then counts the new stream's own latency at once.
TEST(StreamTimingTest, AStreamStartedAnewGetsALineOfItsOwn) {
    Stream stream;
    stream.Play(4000, 160);
    ASSERT_TRUE(stream.timing.Known());
    EXPECT_NEAR(stream.timing.MomentOf(static_cast<double>(stream.written)), stream.now - 40 + 160, 0.01);
    // The server is gone for three seconds; the frames are counted on with the clock.
    for (; stream.now < 7000; stream.now += 100) {
        stream.written += Rate / 10;
        stream.timing.Advance(stream.written);
    }
    stream.timing.Restart();
    EXPECT_FALSE(stream.timing.Known());
    EXPECT_EQ(stream.timing.Rendered(), stream.written);
    // The new stream fills its buffer of 300 ms at once, and plays on.
    stream.written += Rate * 3 / 10;
    stream.timing.Report(stream.written, stream.now + 300);
    EXPECT_TRUE(stream.timing.Known());
    EXPECT_NEAR(stream.timing.MomentOf(static_cast<double>(stream.written)), stream.now + 300, 0.01);
    stream.Play(stream.now + 3000, 300);
    EXPECT_NEAR(stream.timing.FrameAt(stream.now - 40 + 300), static_cast<double>(stream.written), 0.5);
}

// A sink that stood still (suspended) and takes frames again: the first report after it is
// far off the line, and the line follows it at once. A report late by mere jitter moves
// nothing.
TEST(StreamTimingTest, TheLineFollowsAStreamThatStoodStillButNotJitter) {
    struct Case {
        double pause; // milliseconds from the last report to the next, 40 when all goes well
        double late;  // how much later than before that report hears its frames
        double moved; // how much later the line then puts those frames
    };
    const Case cases[] = {{5000, 0, 4960}, {1000, 0, 960}, {40, 150, 150}, {40, 30, 0}};
    for (const Case& c : cases) {
        Stream stream;
        stream.Play(4000, 160);
        const double before = stream.timing.MomentOf(static_cast<double>(stream.written + Rate / 25));
        stream.now += c.pause - 40;
        stream.written += Rate / 25;
        stream.timing.Report(stream.written, stream.now + 160 + c.late);
        EXPECT_NEAR(stream.timing.MomentOf(static_cast<double>(stream.written)) - before, c.moved, 0.01)
            << c.pause << " ms still";
        stream.now += 40;
        stream.Play(stream.now + 1000, 160 + c.late);
        EXPECT_TRUE(stream.timing.Known());
    }
}
