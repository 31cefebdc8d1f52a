#include "SteadyClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cmath>

double SteadyClock::Now() const {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::WaitUntil(double moment) {
    // One timer for every wait: the event loop sleeps until it fires or an event arrives.
    static QTimer* wakeUp = [] {
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        return timer;
    }();
    double remaining = moment - Now();
    if (remaining <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    while (remaining > 0) {
        if (!wakeUp->isActive())
            wakeUp->start(static_cast<int>(std::ceil(remaining)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        remaining = moment - Now();
    }
}
