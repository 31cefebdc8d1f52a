#include "ManualClock.h"

#include <QCoreApplication>
#include <algorithm>

void ManualClock::WakeAt(double moment, QObject* context, std::function<void()> wake) {
    wakes_.push_back({moment, context, std::move(wake)});
}

bool ManualClock::RunNextWake() {
    // Wake-ups of a context that is gone are dropped, as the event loop drops them.
    std::erase_if(wakes_, [](const Wake& w) { return w.context.isNull(); });
    if (wakes_.empty())
        return false;
    // The earliest; of equal moments the one asked for first.
    const auto earliest = std::min_element(wakes_.begin(), wakes_.end(),
                                           [](const Wake& a, const Wake& b) { return a.moment < b.moment; });
    const Wake next = *earliest;
    wakes_.erase(earliest);
    now_ = std::max(now_, next.moment);
    next.wake();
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
