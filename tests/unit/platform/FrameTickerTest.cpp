/*
 * Runs a FrameTicker for a real window on a ManualClock, so that the moments of its frames can be
 * compared to within a billionth of a millisecond. The fixture installs the clock, shows the
 * window and appends each Frame signal to ticks; RunFrames then runs wake-ups until enough have
 * come. Most expectations place a frame on a grid of FramePeriod steps counted from the moment of
 * Start.
 */
#include "FrameTicker.h"

#include "ManualClock.h"

#include <QTest>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {
struct Tick {
    double now;
    bool seen;
};

class FrameTickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformClock::Install(&clock);
        window.resize(100, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QObject::connect(&ticker, &FrameTicker::Frame, [this](double now, bool seen) {
            ticks.push_back({now, seen});
        });
    }
    void TearDown() override { PlatformClock::Install(nullptr); }

    // Runs wake-ups until `count` frames have come.
    void RunFrames(std::size_t count) {
        // The count is the total since ticks was last empty, not a number of further frames:
        // RunFrames(2) and then RunFrames(5) adds three.
        clock.RunWhile([&] { return ticks.size() < count; });
    }

    // Declared before the ticker, so it is destroyed after it.
    ManualClock clock{1000};
    QWidget window;
    FrameTicker ticker{&window};
    std::vector<Tick> ticks;
};
} // namespace

TEST_F(FrameTickerTest, FramesComeOnceARefreshOnAGridFromTheStart) {
    const double period = ticker.FramePeriod();
    ASSERT_GT(period, 0);
    ASSERT_LE(period, 1000.0 / 30);
    ticker.Start();
    RunFrames(5);
    ASSERT_EQ(ticks.size(), 5u);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_NEAR(ticks[i].now, 1000 + period * static_cast<double>(i + 1), 1e-9) << i;
        EXPECT_TRUE(ticks[i].seen);
    }
}

TEST_F(FrameTickerTest, ALateFrameSkipsWhatItMissedAndKeepsTheGrid) {
    const double period = ticker.FramePeriod();
    bool stalled = false;
    clock.OnWake = [&](double now) {
        // The wake-up at 3 periods is the first past 2.5. The stall then puts the clock at 5.5, so
        // the frame due at 4 comes at 5.5, the one due at 5 is dropped and the next comes at 6.
        if (!stalled && now > 1000 + 2.5 * period) {
            stalled = true;
            clock.Advance(2.5 * period); // the window thread was kept from running
        }
    };
    ticker.Start();
    RunFrames(6);
    // Frames 1 to 3 on time; the late one runs at once, then the grid goes on after it.
    std::vector<double> expected = {1, 2, 3, 5.5, 6, 7};
    ASSERT_EQ(ticks.size(), expected.size());
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i].now, 1000 + period * expected[i], 1e-9) << i;
}

TEST_F(FrameTickerTest, AnUnseenWindowTicksSlowlyAndDrawsNothing) {
    ticker.Start();
    RunFrames(2);
    window.showMinimized();
    RunFrames(5);
    window.showNormal();
    RunFrames(8);
    ASSERT_EQ(ticks.size(), 8u);
    EXPECT_TRUE(ticks[1].seen);
    for (std::size_t i = 2; i < 5; ++i)
        EXPECT_FALSE(ticks[i].seen) << i;
    // Starts at 3, because the gap before tick 2 begins at a frame that was still seen.
    for (std::size_t i = 3; i < 5; ++i)
        EXPECT_GE(ticks[i].now - ticks[i - 1].now, 99.0) << "a few ticks a second, not a frame a refresh";
    EXPECT_TRUE(ticks[6].seen);
    EXPECT_TRUE(ticks[7].seen);
    EXPECT_NEAR(ticks[7].now - ticks[6].now, ticker.FramePeriod(), 1e-9);
}

TEST_F(FrameTickerTest, StopEndsTheFramesAtOnceEvenFromInsideOne) {
    // Qt calls slots in the order they were connected, so the fixture has already added the
    // current frame when this one looks at the size.
    QObject::connect(&ticker, &FrameTicker::Frame, [this] {
        if (ticks.size() == 3)
            ticker.Stop();
    });
    ticker.Start();
    // The condition stays true, so the call returns just because no wake-up waits any more.
    clock.RunWhile([] { return true; });
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_FALSE(ticker.Running());
    // Started again, it counts its grid from the new start.
    const double restart = clock.Now() + 7;
    clock.Set(restart);
    ticker.Start();
    RunFrames(4);
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_NEAR(ticks[3].now, restart + ticker.FramePeriod(), 1e-9);
}

// One wake-up, one frame: starting again, stopping and a window seen again each replace the
// wake-up that waits, so that none comes only to be thrown away.
TEST_F(FrameTickerTest, EveryWakeUpIsAFrame) {
    std::size_t wakes = 0;
    clock.OnWake = [&](double) { ++wakes; };
    ticker.Start();
    RunFrames(2);
    ticker.Start();
    RunFrames(4);
    window.showMinimized();
    RunFrames(6);
    window.showNormal();
    RunFrames(9);
    ticker.Stop();
    ticker.Start();
    RunFrames(11);
    ticker.Stop();
    // Runs whatever Stop may have left waiting; a stray wake-up would raise wakes above the 11
    // frames.
    clock.RunWhile([] { return true; });
    EXPECT_EQ(ticks.size(), 11u);
    EXPECT_EQ(wakes, ticks.size());
}
