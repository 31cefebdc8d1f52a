#pragma once

#include "Clock.h"

#include <functional>
#include <vector>

// A clock that moves only when told to, for tests. Wake-ups wait until the test runs them:
// RunNextWake jumps to the earliest, runs it, then the optional OnWake hook, then lets pending
// events run.
class ManualClock : public Clock {
public:
    explicit ManualClock(double start = 0) : now_(start) {}

    double Now() const override { return now_; }
    std::unique_ptr<ClockTimer> NewTimer(std::function<void()> wake) override;

    void Set(double moment) { now_ = moment; }
    void Advance(double milliseconds) { now_ += milliseconds; }

    // Runs the earliest wake-up asked for, moving the clock to its moment (never backwards);
    // false when none is waiting.
    bool RunNextWake();
    // Runs wake-ups one after another while `going` holds and any is waiting. Called again
    // from inside a wake-up it returns at once: the call already running goes on with them.
    void RunWhile(const std::function<bool()>& going);

    // Called after every wake-up with the new time; tests use it to act between frames.
    std::function<void(double now)> OnWake;

private:
    class Timer;

    double now_;
    // Every timer of this clock, whether set or not.
    std::vector<Timer*> timers_;
    // Counts the settings of timers, so that of equal moments the one set first runs first.
    quint64 settings_ = 0;
    bool runningWakes_ = false;
};
