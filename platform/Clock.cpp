/*
 * Hands out one shared clock, the installed one or else a steady clock made on first use, and cuts
 * its time to 32 bits.
 */
#include "Clock.h"

#include "SteadyClock.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<Clock*> installed{nullptr};

quint32 WholeMilliseconds() {
    const double now = std::floor(PlatformClock::Current().Now());
    // Goes through 64 bits, because converting a double too large for 32 is undefined:
    // 4294967297.8 gives 1.
    return static_cast<quint32>(static_cast<quint64>(now) & 0xFFFFFFFFu);
}
} // namespace

Clock& PlatformClock::Current() {
    static SteadyClock steady;
    Clock* clock = installed.load(std::memory_order_acquire);
    return clock ? *clock : steady;
}

void PlatformClock::Install(Clock* clock) { installed.store(clock, std::memory_order_release); }

quint32 timeGetTime() { return WholeMilliseconds(); }

quint32 GetTickCount() { return WholeMilliseconds(); }
