#pragma once

#include "audio/AudioDevice.h"

#include <memory>

// The one device that every sound of the program goes to.
namespace AudioOutput {
// UI thread only. The default output, opened on first use: a PulseAudio server, else ALSA or
// JACK; nullptr when there is none. A failed opening is not tried again.
std::shared_ptr<AudioDevice> Device();

// UI thread only, for tests: `device` stands in for the real one from now on; nullptr plays
// the machine without a sound device.
void Install(std::shared_ptr<AudioDevice> device);

// UI thread only. Closes the device in use, whoever still holds it, and ends the decoding of
// samples under way, each at once; the next Device() opens the real one. The program calls
// it before it ends, while the clock and the windows still exist.
void Reset();
} // namespace AudioOutput
