// Opens and closes the sound output again and again and prints how long each opening took:
// the share of the programs' start-up that goes to finding and opening the sound device.
// Usage: device_open_timing [RUNS]

#include "audio/AudioOutput.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<double> times;
    int opened = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (AudioOutput::Device())
            ++opened;
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        AudioOutput::Reset();
    }
    std::sort(times.begin(), times.end());
    std::printf("%-40s runs %d  median %.0f ms  min %.0f ms  max %.0f ms  (%d opened)\n",
                "opening the sound output", runs, times[times.size() / 2], times.front(), times.back(),
                opened);
    return 0;
}
