#include "Clock.h"

#include "ManualClock.h"

#include <QEventLoop>
#include <QObject>
#include <functional>
#include <gtest/gtest.h>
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

TEST(Clock, ManualClockRunsWakeUpsInTheirOrderAndNeverGoesBack) {
    ManualClock clock(100);
    QObject context;
    std::vector<std::pair<char, double>> woken;
    std::vector<double> hooked;
    clock.OnWake = [&](double now) { hooked.push_back(now); };
    clock.WakeAt(130, &context, [&] { woken.emplace_back('b', clock.Now()); });
    clock.WakeAt(101.5, &context, [&] { woken.emplace_back('a', clock.Now()); });
    clock.WakeAt(50, &context, [&] { woken.emplace_back('c', clock.Now()); });
    {
        QObject gone;
        clock.WakeAt(90, &gone, [&] { woken.emplace_back('x', clock.Now()); });
    }
    EXPECT_DOUBLE_EQ(clock.Now(), 100) << "asking moves nothing";
    while (clock.RunNextWake()) {
    }
    const std::vector<std::pair<char, double>> expected = {{'c', 100}, {'a', 101.5}, {'b', 130}};
    EXPECT_EQ(woken, expected) << "a moment passed runs at once; a gone context runs nothing";
    EXPECT_EQ(hooked, (std::vector<double>{100, 101.5, 130}));
}

TEST(Clock, ManualClockRunWhileLeavesANestedCallToTheOuterOne) {
    ManualClock clock;
    QObject context;
    int ticks = 0;
    std::function<void()> tick = [&] {
        ++ticks;
        // A nested call runs nothing itself.
        clock.RunWhile([] { return true; });
        clock.WakeAt(clock.Now() + 10, &context, tick);
    };
    clock.WakeAt(10, &context, tick);
    clock.RunWhile([&] { return ticks < 5; });
    EXPECT_EQ(ticks, 5);
    EXPECT_DOUBLE_EQ(clock.Now(), 50);
}

TEST(Clock, SteadyClockWakesNoEarlierThanTheMoment) {
    Clock& clock = PlatformClock::Current();
    QObject context;
    const double start = clock.Now();
    double woken = 0;
    QEventLoop loop;
    clock.WakeAt(start + 3, &context, [&] {
        woken = clock.Now();
        loop.quit();
    });
    loop.exec();
    EXPECT_GE(woken, start + 3);
}
