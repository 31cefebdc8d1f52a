#include "Clock.h"

#include "ManualClock.h"

#include <gtest/gtest.h>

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
    const Case cases[] = {
        {0.0, 0u},          {1234.99, 1234u},           {4294967295.5, 4294967295u},
        {4294967296.0, 0u}, {4294967296.0 + 17.2, 17u},
    };
    ManualClock clock;
    InstalledClock installed(&clock);
    for (const Case& c : cases) {
        clock.Set(c.now);
        EXPECT_EQ(timeGetTime(), c.expected) << c.now;
        EXPECT_EQ(GetTickCount(), c.expected) << c.now;
    }
}

TEST(Clock, ManualClockWaitJumpsToTheMomentAndCallsTheHook) {
    ManualClock clock(100);
    double seen = -1;
    clock.OnWait = [&](double now) { seen = now; };
    clock.WaitUntil(101.5);
    EXPECT_DOUBLE_EQ(clock.Now(), 101.5);
    EXPECT_DOUBLE_EQ(seen, 101.5);
    clock.WaitUntil(50); // never backwards
    EXPECT_DOUBLE_EQ(clock.Now(), 101.5);
}

TEST(Clock, SteadyClockWaitReturnsNoEarlierThanTheMoment) {
    Clock& clock = PlatformClock::Current();
    const double start = clock.Now();
    clock.WaitUntil(start + 3);
    EXPECT_GE(clock.Now(), start + 3);
}
