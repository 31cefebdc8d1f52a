#pragma once

#include "Clock.h"

// The system's monotonic clock. Safe to read from the audio thread.
class SteadyClock : public Clock {
public:
    double Now() const override;
    // A precise single-shot timer of the event loop, started again for each moment.
    std::unique_ptr<ClockTimer> NewTimer(std::function<void()> wake) override;
};
