// Records a sink's monitor while a program beats, and prints how evenly the beats sounded
// against the interval they should have: in the recording's own sample clock (frames over the
// sink's rate, the clock the sound device counts in) and in milliseconds of the steady clock
// (the recording fitted to it through the arrival times of its data).
// Usage: program_timing [--press | --release] SECONDS NOMINAL_MS [monitor source] [recording.wav]
// Records for a second of start-up and then SECONDS more; the beats of the start-up are not
// counted. With --press, the left mouse button is pressed (and released right after) at the
// end of the start-up, wherever the pointer is on $DISPLAY; with --release, a button held down
// beforehand is released there. The event is sent through the XTEST extension between two
// readings of the steady clock, the second after the X server has answered, so the press and
// the first beat after it are read on one clock to within the printed margin.
// The last line, "summary: name=value ...", is for scripts that gather the rows.

#include "Clock.h"
#include "IntervalStats.h"
#include "OnsetFinder.h"
#include "Recorder.h"

#include <QString>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {
// The rate of the session's null sink.
constexpr int Rate = 44100;

// The monitor drops a few milliseconds of sound while the recording starts up; beats are
// counted after this much recording.
constexpr double StartUpMs = 1000;

// The onset frames of the beats in the recording after its start-up. A beat cut off by the
// recording's end would be placed wrongly, so those near the end are left out.
std::vector<long> BeatFrames(const Recorder& recorder, double nominal) {
    OnsetFinder::Settings settings;
    // Some sounds have more than one attack; within a quarter of a beat it is the same beat.
    // A beat sounded twice further apart is found: it leaves an interval under half a beat.
    settings.holdOffMs = nominal / 4;
    const std::vector<OnsetFinder::Click> clicks = OnsetFinder(settings).Find(recorder.Samples(), 1, Rate);
    const long from = std::lround(StartUpMs * Rate / 1000);
    const long end = static_cast<long>(recorder.Samples().size()) - Rate / 50;
    std::vector<long> frames;
    for (const OnsetFinder::Click& click : clicks) {
        if (click.frame >= from && click.frame < end)
            frames.push_back(click.frame);
    }
    return frames;
}

// How a series of beat moments (ms) keeps to the nominal interval.
struct Evenness {
    double mean = 0;
    double meanErrorPercent = 0;
    double stdDev = 0;
    double maxDeviation = 0;
    std::size_t off = 0; // intervals more than 1 ms from nominal
};

Evenness Measure(const std::vector<double>& moments, double nominal) {
    const IntervalStats stats(moments);
    Evenness evenness;
    evenness.mean = stats.Mean();
    evenness.meanErrorPercent = (stats.Mean() / nominal - 1) * 100;
    evenness.stdDev = stats.StdDev();
    evenness.maxDeviation = std::max(std::fabs(stats.Min() - nominal), std::fabs(stats.Max() - nominal));
    for (std::size_t i = 1; i < moments.size(); ++i) {
        if (std::fabs(moments[i] - moments[i - 1] - nominal) > 1)
            ++evenness.off;
    }
    return evenness;
}

// Where the intervals more than 1 ms off ended, the first few of them: one late beat and an
// unsteady beat give the same maximum but not the same picture.
void ListOutliers(const std::vector<double>& moments, double nominal) {
    constexpr std::size_t listed = 6;
    std::size_t shown = 0;
    for (std::size_t i = 1; i < moments.size() && shown < listed; ++i) {
        const double deviation = moments[i] - moments[i - 1] - nominal;
        if (std::fabs(deviation) > 1) {
            std::printf("%s%+.3f ms at %.1f s", shown == 0 ? "  off by > 1 ms    " : ", ", deviation,
                        (moments[i] - moments.front()) / 1000);
            ++shown;
        }
    }
    if (shown > 0)
        std::printf(" (sample clock, from the first beat)\n");
}

double Now() {
    return PlatformClock::Current().Now();
}

void SleepMs(double ms) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

// The moment of a button event, the middle of the readings around it, and half their distance.
struct Press {
    double moment = 0;
    double margin = 0;
};

// Presses (down) or releases the left mouse button through the X server and tells when.
Press FakeButton(Display* display, bool down) {
    const double before = Now();
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XSync(display, False);
    const double after = Now();
    return {(before + after) / 2, (after - before) / 2};
}
} // namespace

int main(int argc, char** argv) {
    const bool press = argc > 1 && std::strcmp(argv[1], "--press") == 0;
    const bool release = argc > 1 && std::strcmp(argv[1], "--release") == 0;
    const int first = press || release ? 2 : 1;
    if (argc - first < 2) {
        std::fprintf(stderr,
                     "usage: program_timing [--press | --release] SECONDS NOMINAL_MS [monitor source] "
                     "[recording.wav]\n");
        return 2;
    }
    const double seconds = std::atof(argv[first]);
    const double nominal = std::atof(argv[first + 1]);
    const QString source =
        argc > first + 2 ? QString::fromLocal8Bit(argv[first + 2]) : QString("e2e.monitor");
    if (!(seconds > 1) || !(nominal > 0)) {
        std::fprintf(stderr, "program_timing: SECONDS must exceed 1 and NOMINAL_MS be positive\n");
        return 2;
    }

    Display* display = nullptr;
    if (press || release) {
        display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "program_timing: cannot open the display to press the button\n");
            return 1;
        }
    }

    Recorder recorder(source, Rate);
    if (!recorder.Started()) {
        std::printf("parec did not start\n");
        return 1;
    }
    SleepMs(StartUpMs);
    const bool pressing = display != nullptr;
    Press pressed;
    if (pressing) {
        pressed = FakeButton(display, press);
        if (press)
            FakeButton(display, false);
        XCloseDisplay(display);
    }
    SleepMs(seconds * 1000);
    recorder.Stop();
    if (argc > first + 3)
        recorder.Save(QString::fromLocal8Bit(argv[first + 3]));

    const double sinkRate = 1000.0 / recorder.Period();
    std::printf("  sink rate        %.2f Hz of the steady clock (%+.0f ppm from %d Hz)\n", sinkRate,
                (sinkRate / Rate - 1) * 1e6, Rate);
    const std::vector<long> frames = BeatFrames(recorder, nominal);
    if (frames.size() < 3) {
        std::printf("  beats            %zu: too few to measure\n", frames.size());
        std::printf("summary: beats=%zu\n", frames.size());
        return 1;
    }
    std::vector<double> sampleClock;
    std::vector<double> steadyClock;
    for (long frame : frames) {
        sampleClock.push_back(static_cast<double>(frame) * 1000 / Rate);
        steadyClock.push_back(recorder.TimeOf(static_cast<double>(frame)));
    }
    // A lost beat leaves an interval of about two; one sounded twice, an interval under half
    // of one. Beats that come late shift all later ones, so only each interval on its own tells.
    long lost = 0;
    long doubled = 0;
    for (std::size_t i = 1; i < sampleClock.size(); ++i) {
        const long beats = std::lround((sampleClock[i] - sampleClock[i - 1]) / nominal);
        if (beats > 1)
            lost += beats - 1;
        else if (beats < 1)
            ++doubled;
    }
    std::printf("  beats            %zu in %.1f s: %ld lost, %ld sounded twice (intervals of about two "
                "or none)\n",
                frames.size(), seconds, lost, doubled);

    const Evenness samples = Measure(sampleClock, nominal);
    const Evenness steady = Measure(steadyClock, nominal);
    std::printf("  nominal          %.4f ms         sample clock       steady clock\n", nominal);
    std::printf("  mean interval                       %9.4f ms       %9.4f ms\n", samples.mean, steady.mean);
    std::printf("  mean - nominal                      %+9.5f %%        %+9.5f %%\n",
                samples.meanErrorPercent, steady.meanErrorPercent);
    std::printf("  std dev                             %9.4f ms       %9.4f ms\n", samples.stdDev,
                steady.stdDev);
    std::printf("  max deviation                       %9.4f ms       %9.4f ms\n", samples.maxDeviation,
                steady.maxDeviation);
    std::printf("  intervals > 1 ms off                %6zu of %-6zu     %6zu\n", samples.off,
                frames.size() - 1, steady.off);
    ListOutliers(sampleClock, nominal);

    double firstBeatDelay = std::nan("");
    if (pressing) {
        const auto after = std::find_if(steadyClock.begin(), steadyClock.end(),
                                        [&pressed](double moment) { return moment > pressed.moment; });
        if (after != steadyClock.end()) {
            firstBeatDelay = *after - pressed.moment - nominal;
            std::printf("  first beat       %+.1f ms after one interval from the %s (+- %.1f ms)\n",
                        firstBeatDelay, press ? "press" : "release", pressed.margin);
        }
    }
    std::printf(
        "summary: beats=%zu lost=%ld doubled=%ld std=%.4f max=%.4f off=%zu mean_err=%+.5f steady_std=%.4f "
        "steady_off=%zu first=%+.1f\n",
        frames.size(), lost, doubled, samples.stdDev, samples.maxDeviation, samples.off,
        samples.meanErrorPercent, steady.stdDev, steady.off, firstBeatDelay);
    return 0;
}
