// onsets: finds the clicks in a recorded wave file and prints their timing.

#include "IntervalStats.h"
#include "OnsetFinder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sndfile.h>
#include <string>
#include <vector>

namespace {
// Printed through "%s" and never as a format string, because the text itself holds a per cent
// sign. A plain request for help sends it to stdout, a wrong command line to stderr.
const char* const usage =
    "usage: onsets [options] FILE.wav\n"
    "Finds the clicks in FILE.wav and prints their count and the intervals between them.\n"
    "  -m, --machine      one line: count=N mean=MS std=MS min=MS max=MS first=MS\n"
    "                     (with --list, then one line per click: onset=MS peak=DBFS)\n"
    "  -l, --list         also print every onset time in ms and the click's peak\n"
    "  -t, --threshold F  detection threshold as a share of the file's peak (default 0.2)\n"
    "  -f, --floor DB     lowest detection threshold in dBFS (default -50)\n"
    "  -o, --onset F      onset level as a share of each click's own peak (default 0.2)\n"
    "  -r, --rise R       a click must exceed the level of the 5 to 25 ms before it\n"
    "                     R times, so ringing tails are not counted (default 2; 0 = off)\n"
    "  -H, --hold-off MS  time after a click in which no other is counted (default 50)\n"
    "Intervals are in milliseconds; std is the sample standard deviation; figures that\n"
    "need more clicks than were found print as nan. Onsets of clicks of one shape are exact\n"
    "to the sample. Spoken counts swell slowly: count them with -r 0 -t 0.1 and a hold-off\n"
    "of about 80 % of the beat interval; their onsets then mark each word's first loud part.\n";

// Starts out with the finder's own default settings, so an option that is not given keeps its
// default. An empty `path` means that no file has been named yet.
struct Options {
    bool machine = false;
    bool list = false;
    OnsetFinder::Settings settings;
    std::string path;
};

// Accepts `text` only when the whole of it is a number from `low` to `high`, both included.
// `value` is written on success alone, so a rejected argument leaves the default in place.
bool ParseNumber(const char* text, double low, double high, double& value) {
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    // `end == text` catches text without a number, `*end` catches a tail as in "5x". The range
    // test is phrased as a negated "inside" because strtod also reads "nan", for which every
    // comparison is false: this way it is rejected.
    if (end == text || *end != '\0' || !(parsed >= low && parsed <= high)) {
        return false;
    }
    value = parsed;
    return true;
}

// Fills `options` from the command line; false with a message on stderr when it is wrong.
bool ParseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches none of the branches below and ends
        // in the usage message.
        const bool hasValue = i + 1 < argc;
        // Holds the floor in dB until it is converted, since the settings keep it as a linear
        // level.
        double floorDb = 0.0;
        if (arg == "-m" || arg == "--machine") {
            options.machine = true;
        } else if (arg == "-l" || arg == "--list") {
            options.list = true;
        } else if ((arg == "-t" || arg == "--threshold") && hasValue) {
            // `++i` takes the value out of the loop, so it is not looked at again as an option or
            // a file name. This also lets values begin with a minus, as in "-f -50".
            if (!ParseNumber(argv[++i], 1e-6, 1.0, options.settings.detectFraction)) {
                std::fprintf(stderr, "onsets: the threshold must be a share above 0 and up to 1\n");
                return false;
            }
        } else if ((arg == "-f" || arg == "--floor") && hasValue) {
            if (!ParseNumber(argv[++i], -200.0, 0.0, floorDb)) {
                std::fprintf(stderr, "onsets: the floor must be a level in dBFS up to 0\n");
                return false;
            }
            // Amplitude decibels: -50 gives 10^(-2.5) = 0.00316, the same as the default floor,
            // and 0 gives full scale, 1.
            options.settings.floorLevel = std::pow(10.0, floorDb / 20.0);
        } else if ((arg == "-o" || arg == "--onset") && hasValue) {
            if (!ParseNumber(argv[++i], 1e-6, 1.0, options.settings.onsetFraction)) {
                std::fprintf(stderr, "onsets: the onset level must be a share above 0 and up to 1\n");
                return false;
            }
        } else if ((arg == "-r" || arg == "--rise") && hasValue) {
            if (!ParseNumber(argv[++i], 0.0, 1e6, options.settings.riseRatio)) {
                std::fprintf(stderr, "onsets: the rise must be a factor of 0 or more\n");
                return false;
            }
        } else if ((arg == "-H" || arg == "--hold-off") && hasValue) {
            if (!ParseNumber(argv[++i], 0.0, 1e7, options.settings.holdOffMs)) {
                std::fprintf(stderr, "onsets: the hold-off must be a time in ms\n");
                return false;
            }
        } else if (!arg.empty() && arg[0] != '-' && options.path.empty()) {
            // Only the first name is taken. A second one, an unknown option or an empty argument
            // falls through to the usage message.
            options.path = arg;
        } else {
            std::fprintf(stderr, "%s", usage);
            return false;
        }
    }
    // Reached when options were given without a file, or nothing at all.
    if (options.path.empty()) {
        std::fprintf(stderr, "%s", usage);
        return false;
    }
    return true;
}

// A detected click's peak is never 0: it reached the detection floor.
double Decibels(float level) {
    // Full scale, 1, gives 0 dBFS, and 0.5 gives about -6.02.
    return 20.0 * std::log10(level);
}
} // namespace

// Parses the options, loads the whole file into memory, finds the clicks and prints their figures.
// Exits with 0 on success, also when no click was found, with 1 when the file cannot be opened and
// with 2 for a wrong command line.
int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
        std::printf("%s", usage);
        return 0;
    }
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        return 2;
    }

    // libsndfile wants the format field zeroed before it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(options.path.c_str(), SFM_READ, &info);
    if (!file) {
        // There is no handle after a failed open, so the reason is asked for with a null one.
        std::fprintf(stderr, "onsets: cannot read %s: %s\n", options.path.c_str(), sf_strerror(nullptr));
        return 1;
    }
    std::vector<float> samples(static_cast<std::size_t>(info.frames) *
                               static_cast<std::size_t>(info.channels));
    // The count here is in frames, not in single values: one second of stereo at 44100 Hz is 44100
    // frames but 88200 floats.
    const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    // Fewer frames may arrive than the header announced. Cutting the buffer to what was read keeps
    // its zero-filled rest out of the analysis.
    samples.resize(static_cast<std::size_t>(read) * static_cast<std::size_t>(info.channels));

    const double rate = info.samplerate;
    const std::vector<OnsetFinder::Click> clicks =
        OnsetFinder(options.settings).Find(samples, info.channels, rate);
    std::vector<double> onsetsMs;
    for (const OnsetFinder::Click& click : clicks) {
        // One entry per click in the same order, so an index is valid in both lists below. Frame
        // 22050 at 44100 Hz becomes 500 ms.
        onsetsMs.push_back(static_cast<double>(click.frame) * 1000.0 / rate);
    }
    const IntervalStats stats(onsetsMs);

    if (options.machine) {
        // Three decimals are enough to tell neighbouring frames apart: at 44100 Hz one frame lasts
        // about 0.023 ms.
        std::printf("count=%zu mean=%.3f std=%.3f min=%.3f max=%.3f first=%.3f\n", stats.Count(),
                    stats.Mean(), stats.StdDev(), stats.Min(), stats.Max(), stats.First());
        // `options.list` sits in the loop condition, so without it the loop body does not run at
        // all.
        for (std::size_t i = 0; options.list && i < clicks.size(); ++i) {
            std::printf("onset=%.3f peak=%.2f\n", onsetsMs[i], Decibels(clicks[i].peak));
        }
        return 0;
    }
    std::printf("clicks:        %zu\n", stats.Count());
    std::printf("mean interval: %.3f ms\n", stats.Mean());
    std::printf("std deviation: %.3f ms\n", stats.StdDev());
    std::printf("min interval:  %.3f ms\n", stats.Min());
    std::printf("max interval:  %.3f ms\n", stats.Max());
    std::printf("first onset:   %.3f ms\n", stats.First());
    for (std::size_t i = 0; options.list && i < clicks.size(); ++i) {
        std::printf("%4zu  %12.3f ms  peak %6.2f dBFS\n", i + 1, onsetsMs[i], Decibels(clicks[i].peak));
    }
    return 0;
}
