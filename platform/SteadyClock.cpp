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
    const double remaining = moment - Now();
    if (remaining <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(std::ceil(remaining)), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
