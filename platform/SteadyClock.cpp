#include "SteadyClock.h"

#include <QTimer>
#include <chrono>
#include <cmath>

double SteadyClock::Now() const {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::WakeAt(double moment, QObject* context, std::function<void()> wake) {
    // The timer counts whole milliseconds: rounded up, it never fires before the moment.
    const auto delay =
        std::chrono::milliseconds(static_cast<qint64>(std::ceil(std::max(0.0, moment - Now()))));
    QTimer::singleShot(delay, Qt::PreciseTimer, context, std::move(wake));
}
