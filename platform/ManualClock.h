#pragma once

#include "Clock.h"

#include <functional>

// A clock that moves only when told to, for tests: waiting jumps straight to the moment
// waited for, runs the optional OnWait hook, then lets pending events run.
class ManualClock : public Clock {
public:
    explicit ManualClock(double start = 0) : now_(start) {}

    double Now() const override { return now_; }
    void WaitUntil(double moment) override;

    void Set(double moment) { now_ = moment; }
    void Advance(double milliseconds) { now_ += milliseconds; }

    // Called after every wait with the new time; tests use it to act between frames.
    std::function<void(double now)> OnWait;

private:
    double now_;
};
