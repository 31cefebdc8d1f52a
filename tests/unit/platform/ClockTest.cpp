/*
 * Checks the 32-bit millisecond readings, the order in which a hand-driven clock runs its
 * wake-ups, and the clock that runs in real time. ManualClock moves when it is set or when a
 * wake-up is run, so its moments can be compared exactly, while the last test has to wait in a Qt
 * event loop and checks bounds.
 */
#include "Clock.h"

#include "ManualClock.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace {
struct InstalledClock {
    explicit InstalledClock(Clock* clock) { PlatformClock::Install(clock); }
    ~InstalledClock() { PlatformClock::Install(nullptr); }
};
} // namespace

TEST(Clock, WholeMillisecondsWrapAt32Bits) {
    struct Case {
        double now;
        quint32 expected;
    };
    // 4294967296 is 2 to the power of 32, so 17.2 ms after it reads as 17. Fractions are cut off,
    // not rounded: 4294967295.5 stays at the highest value instead of wrapping to 0.
    const Case cases[] = {
        {0.0, 0u},          {1234.99, 1234u},           {4294967295.5, 4294967295u},
        {4294967296.0, 0u}, {4294967296.0 + 17.2, 17u},
    };
    ManualClock clock;
    // Declared after the clock, so it is destroyed first and the installed pointer does not
    // outlast the clock.
    InstalledClock installed(&clock);
    for (const Case& c : cases) {
        clock.Set(c.now);
        EXPECT_EQ(timeGetTime(), c.expected) << c.now;
        EXPECT_EQ(GetTickCount(), c.expected) << c.now;
    }
}

TEST(Clock, ManualClockRunsWakeUpsInTheirOrderAndNeverGoesBack) {
    ManualClock clock(100);
    std::vector<std::pair<char, double>> woken;
    std::vector<double> hooked;
    clock.OnWake = [&](double now) { hooked.push_back(now); };
    auto timer = [&](char name) {
        // The name is captured by value because the callback runs long after this parameter is
        // gone.
        return clock.NewTimer([&, name] { woken.emplace_back(name, clock.Now()); });
    };
    const auto a = timer('a');
    const auto b = timer('b');
    const auto c = timer('c');
    const auto d = timer('d');
    const auto e = timer('e');
    b->WakeAt(130);
    a->WakeAt(101.5);
    c->WakeAt(50);
    // Set again, a timer wakes once, at its newest moment; cancelled, not at all.
    d->WakeAt(60);
    d->WakeAt(120);
    e->WakeAt(70);
    e->Cancel();
    {
        // Destroyed at the end of the block with its wake-up at 90 still waiting; no 'x' may turn
        // up in woken.
        const auto gone = timer('x');
        gone->WakeAt(90);
    }
    EXPECT_DOUBLE_EQ(clock.Now(), 100) << "setting moves nothing";
    while (clock.RunNextWake()) {
    }
    const std::vector<std::pair<char, double>> expected = {{'c', 100}, {'a', 101.5}, {'d', 120}, {'b', 130}};
    EXPECT_EQ(woken, expected) << "a moment passed runs at once; a timer that is gone runs nothing";
    EXPECT_EQ(hooked, (std::vector<double>{100, 101.5, 120, 130}));
}

TEST(Clock, ManualClockRunWhileLeavesANestedCallToTheOuterOne) {
    ManualClock clock;
    int ticks = 0;
    std::unique_ptr<ClockTimer> timer = clock.NewTimer([&] {
        ++ticks;
        // A nested call runs nothing itself.
        clock.RunWhile([] { return true; });
        timer->WakeAt(clock.Now() + 10);
    });
    timer->WakeAt(10);
    // The wake-ups come at 10, 20, 30, 40 and 50; then ticks is 5 and the one set for 60 is left
    // waiting.
    clock.RunWhile([&] { return ticks < 5; });
    EXPECT_EQ(ticks, 5);
    EXPECT_DOUBLE_EQ(clock.Now(), 50);
}

// Set again before it wakes, the timer wakes once, at the newer moment and no earlier.
TEST(Clock, SteadyClockWakesOnceNoEarlierThanTheMomentLastSet) {
    Clock& clock = PlatformClock::Current();
    const double start = clock.Now();
    std::vector<double> woken;
    QEventLoop loop;
    const std::unique_ptr<ClockTimer> timer = clock.NewTimer([&] {
        woken.push_back(clock.Now());
        loop.quit();
    });
    timer->WakeAt(start + 40);
    timer->WakeAt(start + 3);
    loop.exec();
    // Runs on past start + 40, so that a wake-up left over from the first setting would be
    // recorded as a second one.
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(woken.size(), 1u);
    EXPECT_GE(woken[0], start + 3);
    EXPECT_LT(woken[0], start + 40);
}
