// Records a sink's monitor for a while and prints the moment of every beat in it, in
// milliseconds of the steady clock (the recording fitted to it through the arrival times of its
// data), one a line. Recordings taken one after the other, across a restart of the sound
// server, so give moments on one clock, and the beats after the restart can be compared with
// the grid of those before.
// Usage: beat_moments SECONDS NOMINAL_MS [monitor source]

#include "OnsetFinder.h"
#include "Recorder.h"

#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
// The rate of the session's null sink.
constexpr int Rate = 44100;
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: beat_moments SECONDS NOMINAL_MS [monitor source]\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const double nominal = std::atof(argv[2]);
    const QString monitor = argc > 3 ? QString(argv[3]) : QString("e2e.monitor");
    Recorder recorder(monitor, Rate);
    if (!recorder.Started()) {
        std::fprintf(stderr, "cannot start parec\n");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    recorder.Stop();
    OnsetFinder::Settings settings;
    // Some sounds have more than one attack; within a quarter of a beat it is the same beat.
    settings.holdOffMs = nominal / 4;
    for (const OnsetFinder::Click& click : OnsetFinder(settings).Find(recorder.Samples(), 1, Rate))
        std::printf("%.3f\n", recorder.TimeOf(static_cast<double>(click.frame)));
    return 0;
}
