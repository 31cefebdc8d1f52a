#pragma once

#include "Clock.h"

// The system's monotonic clock. Safe to read from the audio thread.
class SteadyClock : public Clock {
public:
    double Now() const override;
    // A precise single-shot timer of the event loop.
    void WakeAt(double moment, QObject* context, std::function<void()> wake) override;
};
