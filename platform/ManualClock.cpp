#include "ManualClock.h"

#include <QCoreApplication>

void ManualClock::WaitUntil(double moment) {
    if (moment > now_)
        now_ = moment;
    if (OnWait)
        OnWait(now_);
    QCoreApplication::processEvents();
}
