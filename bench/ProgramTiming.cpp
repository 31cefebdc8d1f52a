// Records a sink's monitor while a program beats, and prints how evenly the beats sounded, in
// milliseconds of the platform clock, against the interval they should have.
// Usage: program_timing SECONDS NOMINAL_MS [monitor source] [recording.wav]
// Records for a second more than SECONDS: the beats of the first second are not counted.
// The sink's own sample clock runs a little off the steady clock; the recording is fitted to
// the steady clock, so the figures are the ones the beat loop aims at.

#include "IntervalStats.h"
#include "OnsetFinder.h"
#include "Recorder.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <thread>
#include <vector>

namespace {
// The rate of the session's null sink.
constexpr int Rate = 44100;

// The monitor drops a few milliseconds of sound while the recording starts up; beats are
// counted after this much recording.
constexpr double StartUpMs = 1000;

// Clock times of the beats in the recording after its start-up. A beat cut off by the
// recording's end would be placed wrongly, so those near the end are left out.
std::vector<double> BeatMoments(const Recorder& recorder, double nominal) {
    OnsetFinder::Settings settings;
    // Some sounds have more than one attack; within half a beat it is the same beat.
    settings.holdOffMs = nominal / 2;
    const std::vector<OnsetFinder::Click> clicks = OnsetFinder(settings).Find(recorder.Samples(), 1, Rate);
    const long from = std::lround(StartUpMs * Rate / 1000);
    const long end = static_cast<long>(recorder.Samples().size()) - Rate / 50;
    std::vector<double> moments;
    for (const OnsetFinder::Click& click : clicks) {
        if (click.frame >= from && click.frame < end)
            moments.push_back(recorder.TimeOf(static_cast<double>(click.frame)));
    }
    return moments;
}

// The intervals more than a millisecond off and where they ended, and the spread of the others:
// one late beat and an unsteady beat give the same maximum but not the same picture.
void PrintOutliers(const std::vector<double>& moments, double nominal) {
    constexpr std::size_t listed = 6;
    std::vector<double> steady;
    std::size_t outliers = 0;
    std::printf("  off by > 1 ms   ");
    for (std::size_t i = 1; i < moments.size(); ++i) {
        const double interval = moments[i] - moments[i - 1];
        if (std::fabs(interval - nominal) <= 1)
            steady.push_back(interval);
        else if (outliers++ < listed)
            std::printf(" %+.3f ms at %.1f s,", interval - nominal, (moments[i] - moments.front()) / 1000);
    }
    std::printf(" %zu of %zu intervals\n", outliers, moments.size() - 1);
    if (steady.size() < 2)
        return;
    const double mean =
        std::accumulate(steady.begin(), steady.end(), 0.0) / static_cast<double>(steady.size());
    double squares = 0;
    for (double interval : steady)
        squares += (interval - mean) * (interval - mean);
    std::printf("  within 1 ms      std dev %.4f ms\n",
                std::sqrt(squares / static_cast<double>(steady.size() - 1)));
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: program_timing SECONDS NOMINAL_MS [monitor source] [recording.wav]\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const double nominal = std::atof(argv[2]);
    const QString source = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString("e2e.monitor");
    if (!(seconds > 1) || !(nominal > 0)) {
        std::fprintf(stderr, "program_timing: SECONDS must exceed 1 and NOMINAL_MS be positive\n");
        return 2;
    }

    Recorder recorder(source, Rate);
    if (!recorder.Started()) {
        std::printf("parec did not start\n");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(StartUpMs + seconds * 1000));
    recorder.Stop();
    if (argc > 4)
        recorder.Save(QString::fromLocal8Bit(argv[4]));

    const double sinkRate = 1000.0 / recorder.Period();
    std::printf("  sink rate        %.2f Hz of the steady clock (%+.0f ppm from %d Hz)\n", sinkRate,
                (sinkRate / Rate - 1) * 1e6, Rate);
    const std::vector<double> moments = BeatMoments(recorder, nominal);
    const IntervalStats stats(moments);
    std::printf("  beats            %zu in %.1f s recorded after the recorder's start-up\n", stats.Count(),
                seconds);
    if (stats.Count() < 3)
        return 1;
    std::printf("  mean interval    %.4f ms (nominal %.4f ms, mean - nominal %+.4f ms)\n", stats.Mean(),
                nominal, stats.Mean() - nominal);
    std::printf("  std dev          %.4f ms\n", stats.StdDev());
    std::printf("  max deviation    %.4f ms from nominal (shortest %.4f ms, longest %.4f ms)\n",
                std::max(std::fabs(stats.Min() - nominal), std::fabs(stats.Max() - nominal)), stats.Min(),
                stats.Max());
    PrintOutliers(moments, nominal);
    return 0;
}
