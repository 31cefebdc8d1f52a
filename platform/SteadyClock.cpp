/*
 * Tells monotonic time in milliseconds and wakes at a given moment by starting a one-shot timer
 * for what remains. A timer refers to its clock, which must outlive it.
 */
#include "SteadyClock.h"

#include <QTimer>
#include <chrono>
#include <cmath>

double SteadyClock::Now() const {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

namespace {
class SteadyTimer : public ClockTimer {
public:
    SteadyTimer(const SteadyClock& clock, std::function<void()> wake) : clock_(clock) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, std::move(wake));
    }

    // A moment 2.3 ahead gives a wait of 3 and a past one a wait of 0; a new call replaces the
    // wait before it.
    void WakeAt(double moment) override {
        // The timer counts whole milliseconds: rounded up, it never fires before the moment.
        timer_.start(
            std::chrono::milliseconds(static_cast<qint64>(std::ceil(std::max(0.0, moment - clock_.Now())))));
    }
    void Cancel() override { timer_.stop(); }

private:
    const SteadyClock& clock_;
    QTimer timer_;
};
} // namespace

std::unique_ptr<ClockTimer> SteadyClock::NewTimer(std::function<void()> wake) {
    return std::make_unique<SteadyTimer>(*this, std::move(wake));
}
