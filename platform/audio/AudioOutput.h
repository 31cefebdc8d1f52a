#pragma once

#include "audio/AudioDevice.h"

#include <memory>

// The one device that every sound of the program goes to.
namespace AudioOutput {
// UI thread only. The default output, opened on first use; nullptr when there is none. Opening
// never waits for a sound server to answer. Where a PulseAudio server takes the connection,
// even one that is stopped, its stream is the output and sounds once the server answers;
// ALSA or JACK serve only where no PulseAudio server runs, since ALSA's default device may
// lead to the same server. With neither, a PulseAudio server is looked for in the background
// about once a second, and DeviceForRun takes it once one is there.
std::shared_ptr<AudioDevice> Device();

// UI thread only. Device(), after taking a PulseAudio server found in the background since
// there was none. Called where a run of beats begins, so that every sound of a run goes to
// the device its beats were placed on.
std::shared_ptr<AudioDevice> DeviceForRun();

// UI thread only, for tests: `device` stands in for the real one from now on; nullptr plays
// the machine without a sound device.
void Install(std::shared_ptr<AudioDevice> device);

// UI thread only. Closes the device in use, whoever still holds it, and ends the decoding of
// samples under way, each at once; the next Device() opens the real one. The program calls
// it before it ends, while the clock and the windows still exist.
void Reset();
} // namespace AudioOutput
