#pragma once

#include "Clock.h"

#include <QPointer>
#include <functional>
#include <vector>

// A clock that moves only when told to, for tests. Wake-ups wait until the test runs them:
// RunNextWake jumps to the earliest, runs it, then the optional OnWake hook, then lets pending
// events run.
class ManualClock : public Clock {
public:
    explicit ManualClock(double start = 0) : now_(start) {}

    double Now() const override { return now_; }
    void WakeAt(double moment, QObject* context, std::function<void()> wake) override;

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
    struct Wake {
        double moment;
        QPointer<QObject> context;
        std::function<void()> wake;
    };

    double now_;
    std::vector<Wake> wakes_;
    bool runningWakes_ = false;
};
