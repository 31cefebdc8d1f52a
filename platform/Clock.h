#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

// UI thread only. One wake-up of the event loop, set again for each moment rather than made
// anew: at most one is waiting at a time.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;

    // Runs the timer's callback from the event loop at `moment` or a little later, leaving the
    // processor to others meanwhile, in place of any wake-up set before that has not run yet.
    virtual void WakeAt(double moment) = 0;
    // The wake-up set, if any, does not run.
    virtual void Cancel() = 0;
};

// A steady clock in milliseconds with fractions. The running metronome, the tap and the audio
// layer all read the one installed clock, so a beat's moment and the moment its sample is
// placed at share one time base.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary origin; never goes backwards. Any thread.
    virtual double Now() const = 0;

    // UI thread only. A timer of this clock that runs `wake`; it must not outlive the clock.
    virtual std::unique_ptr<ClockTimer> NewTimer(std::function<void()> wake) = 0;
};

namespace PlatformClock {
// The clock in use: the steady system clock unless a test installed another one.
Clock& Current();
// Installs `clock` (not owned); nullptr puts the steady system clock back.
void Install(Clock* clock);
} // namespace PlatformClock

// Whole milliseconds of the installed clock, wrapping at 32 bits, as the multimedia timer
// and the tick count give them.
quint32 timeGetTime();
quint32 GetTickCount();
