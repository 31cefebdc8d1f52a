/*
 * Keeps a time that moves by hand. Timers enter themselves in the clock's list for as long as they
 * live; RunNextWake picks the earliest one set, moves the time to it and calls its action, and
 * RunWhile repeats this. A timer holds a reference to its clock, so it must end before the clock
 * does.
 */
#include "ManualClock.h"

#include <QCoreApplication>
#include <algorithm>
#include <optional>

class ManualClock::Timer : public ClockTimer {
public:
    Timer(ManualClock& clock, std::function<void()> wake) : clock_(clock), wake_(std::move(wake)) {
        clock_.timers_.push_back(this);
    }
    ~Timer() override { std::erase(clock_.timers_, this); }

    void WakeAt(double moment) override {
        moment_ = moment;
        setting_ = ++clock_.settings_;
    }
    void Cancel() override { moment_.reset(); }

    ManualClock& clock_;
    std::function<void()> wake_;
    std::optional<double> moment_;
    quint64 setting_ = 0;
};

std::unique_ptr<ClockTimer> ManualClock::NewTimer(std::function<void()> wake) {
    return std::make_unique<Timer>(*this, std::move(wake));
}

bool ManualClock::RunNextWake() {
    Timer* next = nullptr;
    for (Timer* timer : timers_) {
        if (timer->moment_ && (!next || *timer->moment_ < *next->moment_ ||
                               (*timer->moment_ == *next->moment_ && timer->setting_ < next->setting_)))
            next = timer;
    }
    if (!next)
        return false;
    // With the time at 50 and a wake-up set for 40, the time stays 50.
    now_ = std::max(now_, *next->moment_);
    // Cleared before the action runs, so that a WakeAt made inside the action stays set.
    next->moment_.reset();
    // A copy: the wake-up may end its own timer.
    const std::function<void()> wake = next->wake_;
    wake();
    if (OnWake)
        OnWake(now_);
    QCoreApplication::processEvents();
    return true;
}

void ManualClock::RunWhile(const std::function<bool()>& going) {
    if (runningWakes_)
        return;
    runningWakes_ = true;
    while (going() && RunNextWake()) {
    }
    runningWakes_ = false;
}
