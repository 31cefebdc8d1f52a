#pragma once

#include "Clock.h"

// The system's monotonic clock. Safe to read from the audio thread.
class SteadyClock : public Clock {
public:
    double Now() const override;
    // Runs a short event loop until the moment: events are handled, the processor is not spun.
    void WaitUntil(double moment) override;
};
