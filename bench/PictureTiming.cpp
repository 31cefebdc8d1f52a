// Records what a running program shows and what it plays on one clock, and prints how the
// picture keeps to the sound: a strip across the pendulum line and the areas that change on a
// beat are read from the X server every millisecond or two (shared memory), each read stamped
// with the steady clock; the sink's monitor is recorded meanwhile and fitted to the same clock.
// Usage: picture_timing [options] SECONDS NOMINAL_MS WINDOW
//   --monitor SOURCE         the monitor to record (default e2e.monitor)
//   --save FILE              writes the recording as a wave file
//   --line X,Y,W,H           a strip across the pendulum line, a few rows high
//   --pivot X,Y              the pendulum's pivot (default 154,350)
//   --length PIXELS          from the pivot to the pendulum's tip (default 330)
//   --display NAME=X,Y,W,H   an area that changes on every beat; may be given more than once, and
//                            areas of one name are one display: a change of any is its change
//   --key KEYSYM             pressed after a second of the picture at rest, and again at the end
//   --reference FILE         the reference flash's log of its flashes and clicks
//   --offset MS              the capture's own sound minus picture, from the reference; the
//                            figures are also printed less it
//   --cpu NAME=PID           prints the processor share of that process while the figures are
//                            taken; may be given more than once
//   --period MS              from one read to the next (default 1)
//   --idle                   only reads, for what the capture costs the X server
// WINDOW is the window's id; all areas are in its own coordinates. The last line, "summary:
// name=value ...", is for scripts that gather the rows.

#include "Clock.h"
#include "OnsetFinder.h"
#include "PendulumLine.h"
#include "Recorder.h"
#include "WindowCapture.h"

#include <QString>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Area = WindowCapture::Area;

// The rate of the session's null sink.
constexpr int Rate = 44100;
// Figures are taken from this long after the start of the capture, or after the key: the
// recording drops a few milliseconds while it starts, and the first beat follows the key.
constexpr double StartUpMs = 1000;
// The picture at rest is read this long before the key starts the program.
constexpr double RestMs = 1000;
// Reads further apart than this are a pause of the capture: a frame gap holding one may hide a
// frame.
constexpr double CapturePauseMs = 5;
// One frame of a 60 Hz screen.
constexpr double ScreenFrameMs = 1000.0 / 60;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

double Now() {
    return PlatformClock::Current().Now();
}

// Areas read for a display that changes on a beat (a beat number, a pair of lamps).
struct DisplayAreas {
    std::string name;
    std::vector<Area> areas;
};

struct Options {
    double seconds = 0;
    double nominal = 0;
    Window window = 0;
    QString monitor = QStringLiteral("e2e.monitor");
    QString save;
    std::optional<Area> line;
    double pivotX = 154;
    double pivotY = 350;
    double length = 330;
    std::vector<DisplayAreas> displays;
    std::string key;
    std::string reference;
    double offset = 0;
    std::vector<std::pair<std::string, long>> processes;
    double period = 1;
    bool idle = false;
};

bool Parse(int argc, char** argv, Options& options) {
    std::vector<const char*> plain;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool valued = option.rfind("--", 0) == 0 && option != "--idle";
        if (valued && i + 1 >= argc)
            return false;
        if (option == "--monitor") {
            options.monitor = QString::fromLocal8Bit(argv[++i]);
        } else if (option == "--save") {
            options.save = QString::fromLocal8Bit(argv[++i]);
        } else if (option == "--line") {
            Area area;
            if (!ParseScreenArea(argv[++i], area))
                return false;
            options.line = area;
        } else if (option == "--pivot") {
            if (std::sscanf(argv[++i], "%lf,%lf", &options.pivotX, &options.pivotY) != 2)
                return false;
        } else if (option == "--length") {
            options.length = std::atof(argv[++i]);
        } else if (option == "--display") {
            const std::string value = argv[++i];
            const std::size_t equals = value.find('=');
            Area area;
            if (equals == std::string::npos || !ParseScreenArea(value.c_str() + equals + 1, area))
                return false;
            const std::string name = value.substr(0, equals);
            auto display = std::find_if(options.displays.begin(), options.displays.end(),
                                        [&name](const DisplayAreas& d) { return d.name == name; });
            if (display == options.displays.end())
                display = options.displays.insert(display, {name, {}});
            display->areas.push_back(area);
        } else if (option == "--key") {
            options.key = argv[++i];
        } else if (option == "--reference") {
            options.reference = argv[++i];
        } else if (option == "--offset") {
            options.offset = std::atof(argv[++i]);
        } else if (option == "--cpu") {
            const std::string value = argv[++i];
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos)
                return false;
            options.processes.emplace_back(value.substr(0, equals), std::atol(value.c_str() + equals + 1));
        } else if (option == "--period") {
            options.period = std::atof(argv[++i]);
        } else if (option == "--idle") {
            options.idle = true;
        } else if (valued) {
            return false;
        } else {
            plain.push_back(argv[i]);
        }
    }
    if (plain.size() != 3)
        return false;
    options.seconds = std::atof(plain[0]);
    options.nominal = std::atof(plain[1]);
    options.window = static_cast<Window>(std::strtoul(plain[2], nullptr, 0));
    return options.seconds > 1 && options.nominal > 0 && options.window != 0 && options.period > 0;
}

// What the reads found.
struct Capture {
    PendulumLine::Reads line;
    std::vector<std::vector<double>> displayChanges;
    std::vector<double> reads;
    std::size_t failed = 0;
    double longestRead = 0;
    double start = 0;
    double pressed = NaN;
    double end = 0;
    // The processes' processor time (clock ticks) from the start of the figures to the end.
    double cpuFrom = NaN;
    double cpuTo = NaN;
    std::vector<long> ticksFrom;
    std::vector<long> ticksTo;
};

// Processor time (user and system, clock ticks) a process has used so far; -1 if it is gone.
long ProcessTicks(long pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(name + 2));
    std::string field;
    long user = 0;
    long system = 0;
    // After the name: the state and ten more fields before utime and stime.
    for (int i = 0; i < 11 && fields >> field; ++i) {
    }
    fields >> user >> system;
    return fields ? user + system : -1;
}

std::vector<long> AllTicks(const Options& options) {
    std::vector<long> ticks;
    for (const auto& process : options.processes)
        ticks.push_back(ProcessTicks(process.second));
    return ticks;
}

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void PressKey(Display* display, KeyCode code) {
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

// Reads the strip and the display areas every period until the end; presses the key (if any)
// after the picture at rest, and again at the end.
Capture Run(Display* display, const Options& options) {
    Capture capture;
    WindowCapture reader(display, options.window);
    const int line = options.line ? reader.Add(*options.line) : -1;
    std::vector<std::vector<int>> displays;
    for (const DisplayAreas& shown : options.displays) {
        displays.emplace_back();
        for (const Area& area : shown.areas)
            displays.back().push_back(reader.Add(area));
    }
    if (!reader.Ready()) {
        std::printf("  cannot read the window (shared memory and damage reports needed)\n");
        return capture;
    }
    capture.displayChanges.resize(displays.size());
    std::vector<std::vector<std::uint32_t>> lastPixels(static_cast<std::size_t>(reader.AreaCount()));
    const KeyCode key =
        options.key.empty() ? 0 : XKeysymToKeycode(display, XStringToKeysym(options.key.c_str()));

    // Reads an area; its moment is the middle of the request's round trip.
    const auto read = [&](int area, double& moment) {
        const double before = Now();
        const bool ok = reader.Read(area);
        const double after = Now();
        moment = (before + after) / 2;
        capture.longestRead = std::max(capture.longestRead, after - before);
        if (!ok)
            ++capture.failed;
        return ok;
    };

    capture.start = Now();
    capture.end = capture.start + (key != 0 ? RestMs : 0) + options.seconds * 1000;
    double next = capture.start;
    for (;;) {
        const double now = Now();
        if (now >= capture.end)
            break;
        if (key != 0 && std::isnan(capture.pressed) && now >= capture.start + RestMs) {
            PressKey(display, key);
            capture.pressed = Now();
        }
        if (std::isnan(capture.cpuFrom) && (key == 0 || !std::isnan(capture.pressed)) &&
            now >= (key == 0 ? capture.start : capture.pressed) + StartUpMs) {
            capture.ticksFrom = AllTicks(options);
            capture.cpuFrom = Now();
        }
        double moment = now;
        if (line >= 0 && read(line, moment)) {
            const std::vector<Area> drawn = reader.TakeDrawn();
            const bool drawnOnLine = std::any_of(
                drawn.begin(), drawn.end(), [&options](const Area& a) { return a.Meets(*options.line); });
            capture.line.Add(moment, reader.Pixels(line), reader.PixelCount(line), drawnOnLine);
        } else {
            reader.TakeDrawn();
        }
        for (std::size_t i = 0; i < displays.size(); ++i) {
            // The display changed when any of its areas did; at the first such read.
            double changedAt = NaN;
            for (int area : displays[i]) {
                double shown = 0;
                if (!read(area, shown))
                    continue;
                const std::uint32_t* pixels = reader.Pixels(area);
                std::vector<std::uint32_t>& last = lastPixels[static_cast<std::size_t>(area)];
                if (!last.empty() && !std::equal(pixels, pixels + last.size(), last.begin()) &&
                    std::isnan(changedAt))
                    changedAt = shown;
                last.assign(pixels, pixels + reader.PixelCount(area));
            }
            if (!std::isnan(changedAt))
                capture.displayChanges[i].push_back(changedAt);
        }
        capture.reads.push_back(moment);
        next = std::max(next + options.period, Now());
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(next - Now()));
    }
    capture.ticksTo = AllTicks(options);
    capture.cpuTo = Now();
    if (key != 0 && !std::isnan(capture.pressed))
        PressKey(display, key);
    return capture;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return NaN;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The value that p % of the values do not exceed (nearest rank).
double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return NaN;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// Mean, standard deviation and the value farthest from zero, of signed differences.
struct Spread {
    std::size_t count = 0;
    double mean = NaN;
    double stdDev = NaN;
    double largest = NaN;
};

Spread SpreadOf(const std::vector<double>& values) {
    Spread spread;
    spread.count = values.size();
    if (values.empty())
        return spread;
    double sum = 0;
    for (double v : values)
        sum += v;
    spread.mean = sum / static_cast<double>(values.size());
    double squares = 0;
    spread.largest = 0;
    for (double v : values) {
        squares += (v - spread.mean) * (v - spread.mean);
        if (std::fabs(v) > std::fabs(spread.largest))
            spread.largest = v;
    }
    spread.stdDev = values.size() > 1 ? std::sqrt(squares / static_cast<double>(values.size() - 1)) : 0;
    return spread;
}

// The beats' onsets in the recording, on the steady clock, between from and to.
std::vector<double> Beats(const Recorder& recorder, double nominal, double from, double to) {
    OnsetFinder::Settings settings;
    // Some sounds have more than one attack; within a quarter of a beat it is the same beat.
    settings.holdOffMs = nominal / 4;
    std::vector<double> beats;
    for (const OnsetFinder::Click& click : OnsetFinder(settings).Find(recorder.Samples(), 1, Rate)) {
        const double moment = recorder.TimeOf(static_cast<double>(click.frame));
        if (moment >= from && moment < to)
            beats.push_back(moment);
    }
    return beats;
}

// The moment in `moments` nearest to `moment`, if one lies within `reach` of it.
std::optional<double> Nearest(const std::vector<double>& moments, double moment, double reach) {
    std::optional<double> nearest;
    for (double m : moments) {
        if (std::fabs(m - moment) <= reach &&
            (!nearest || std::fabs(m - moment) < std::fabs(*nearest - moment)))
            nearest = m;
    }
    return nearest;
}

void PrintSpread(const char* title, const Spread& spread, const char* unit) {
    if (spread.count == 0) {
        std::printf("  %-27s none\n", title);
        return;
    }
    std::printf("  %-27s mean %+7.2f, std %6.2f, largest %+7.2f %s (%zu beats)\n", title, spread.mean,
                spread.stdDev, spread.largest, unit, spread.count);
}

std::vector<double> Less(std::vector<double> values, double offset) {
    for (double& v : values)
        v -= offset;
    return values;
}

// The reference flash's log: for each flash, the moment meant, the moments before and after
// its drawing, and when its click is heard as the sound server tells.
struct ReferenceFlash {
    double meant = 0;
    double drawnBefore = 0;
    double drawnAfter = 0;
    double heard = 0;
};

// The reference writes its log when its last click has sounded, which may be after the reads
// end; it is waited for a while.
std::vector<ReferenceFlash> ReadReference(const std::string& path) {
    std::vector<ReferenceFlash> flashes;
    for (int tries = 0; tries < 100 && access(path.c_str(), R_OK) != 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream file(path);
    ReferenceFlash flash;
    while (file >> flash.meant >> flash.drawnBefore >> flash.drawnAfter >> flash.heard)
        flashes.push_back(flash);
    return flashes;
}

// Prints how the capture saw the reference's flashes and clicks, and returns its own sound
// minus picture: for each flash, how much later than the sound server's moment the recording
// places the click, less how much later than its drawing the reads found the flash. The
// reference's own lateness in drawing drops out.
struct Calibration {
    Spread spread;
    double median = NaN;
};

Calibration PrintReference(const std::vector<ReferenceFlash>& flashes, const std::vector<double>& beats,
                           const std::vector<double>& shown, double nominal) {
    std::vector<double> recorded;
    std::vector<double> seen;
    std::vector<double> drawn;
    std::vector<double> clickMeant;
    std::vector<double> own;
    for (double beat : beats) {
        const auto flash =
            std::min_element(flashes.begin(), flashes.end(), [beat](const auto& a, const auto& b) {
                return std::fabs(a.heard - beat) < std::fabs(b.heard - beat);
            });
        if (flash == flashes.end() || std::fabs(flash->heard - beat) > nominal / 2)
            continue;
        recorded.push_back(beat - flash->heard);
        clickMeant.push_back(flash->heard - flash->meant);
        drawn.push_back(flash->drawnAfter - flash->meant);
        if (const auto change = Nearest(shown, flash->drawnAfter, nominal / 2)) {
            seen.push_back(*change - (flash->drawnBefore + flash->drawnAfter) / 2);
            own.push_back(recorded.back() - seen.back());
        }
    }
    PrintSpread("click heard - meant", SpreadOf(clickMeant), "ms (placed to the frame)");
    PrintSpread("flash drawn - meant", SpreadOf(drawn), "ms (the reference's own delay)");
    PrintSpread("click recorded - heard", SpreadOf(recorded), "ms");
    PrintSpread("flash read - drawn", SpreadOf(seen), "ms");
    const Spread calibration = SpreadOf(own);
    PrintSpread("capture's sound - picture", calibration, "ms (recorded - heard, less read - drawn)");
    std::printf("  %-27s median %+7.2f ms\n", "", Median(own));
    return {calibration, Median(own)};
}
} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: picture_timing [--monitor SOURCE] [--save FILE] [--line X,Y,W,H] "
                             "[--pivot X,Y] [--length PIXELS] [--display NAME=X,Y,W,H]... [--key KEYSYM] "
                             "[--reference FILE] [--offset MS] [--period MS] [--idle] SECONDS NOMINAL_MS "
                             "WINDOW\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "picture_timing: cannot open the display\n");
        return 1;
    }
    std::optional<Recorder> recorder;
    if (!options.idle) {
        recorder.emplace(options.monitor, Rate);
        if (!recorder->Started()) {
            std::printf("  parec did not start\n");
            return 1;
        }
    }
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    const Capture capture = Run(display, options);
    const double cpuCapture = CpuSeconds(RUSAGE_SELF) - cpuBefore;
    XCloseDisplay(display);
    if (recorder) {
        recorder->Stop();
        if (!options.save.isEmpty())
            recorder->Save(options.save);
    }
    if (capture.reads.size() < 2)
        return 1;

    const double wall = capture.end - capture.start;
    std::vector<double> readGaps;
    for (std::size_t i = 1; i < capture.reads.size(); ++i)
        readGaps.push_back(capture.reads[i] - capture.reads[i - 1]);
    std::printf(
        "  capture          %zu reads, every %.2f ms (median), %ld pauses over 5 ms, longest %.1f ms; "
        "longest read %.2f ms, %zu refused; the capture's own CPU %.2f %%",
        capture.reads.size(), Median(readGaps),
        std::count_if(readGaps.begin(), readGaps.end(), [](double g) { return g > CapturePauseMs; }),
        *std::max_element(readGaps.begin(), readGaps.end()), capture.longestRead, capture.failed,
        100 * cpuCapture / (wall / 1000));
    if (recorder)
        std::printf(", parec %.2f %%", 100 * CpuSeconds(RUSAGE_CHILDREN) / (wall / 1000));
    std::printf("\n");
    std::string summary = "summary:";
    const auto add = [&summary](const char* name, double value) {
        char text[64];
        std::snprintf(text, sizeof text, " %s=%.2f", name, value);
        summary += text;
    };
    add("reads", Median(readGaps));
    add("read_gap", *std::max_element(readGaps.begin(), readGaps.end()));
    add("cpu_capture", 100 * cpuCapture / (wall / 1000));
    if (!options.processes.empty() && !std::isnan(capture.cpuFrom)) {
        const double span = (capture.cpuTo - capture.cpuFrom) / 1000;
        const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
        std::printf("  CPU              ");
        for (std::size_t i = 0; i < options.processes.size(); ++i) {
            const double share =
                capture.ticksFrom[i] < 0 || capture.ticksTo[i] < 0
                    ? NaN
                    : 100 * static_cast<double>(capture.ticksTo[i] - capture.ticksFrom[i]) / tick / span;
            std::printf("%s%s %.2f %%", i == 0 ? "" : ", ", options.processes[i].first.c_str(), share);
            add(("cpu_" + options.processes[i].first).c_str(), share);
        }
        std::printf(" of one core, over %.1f s\n", span);
    }
    if (options.idle) {
        std::printf("%s\n", summary.c_str());
        return 0;
    }

    const double from = (std::isnan(capture.pressed) ? capture.start : capture.pressed) + StartUpMs;
    const double to = capture.end - 50;
    const double seconds = (to - from) / 1000;
    const double nominal = options.nominal;
    const std::vector<double> beats = Beats(*recorder, nominal, from, to);
    std::printf("  sound            %zu beats in %.1f s of figures\n", beats.size(), seconds);
    add("beats", static_cast<double>(beats.size()));

    if (options.line && !capture.line.pictures.empty()) {
        const std::vector<PendulumLine::Frame> frames = PendulumLine::Frames(capture.line.marks);
        std::vector<PendulumLine::Frame> shown;
        std::copy_if(frames.begin(), frames.end(), std::back_inserter(shown),
                     [from, to](const PendulumLine::Frame& f) { return f.time >= from && f.time < to; });
        std::vector<double> gaps;
        std::size_t distinct = 0;
        for (std::size_t i = 1; i < shown.size(); ++i) {
            gaps.push_back(shown[i].time - shown[i - 1].time);
            if (shown[i].picture != shown[i - 1].picture)
                ++distinct;
        }
        const double fps = static_cast<double>(shown.size()) / seconds;
        const double gapMax = gaps.empty() ? NaN : *std::max_element(gaps.begin(), gaps.end());
        const auto over = [&gaps](double limit) {
            return std::count_if(gaps.begin(), gaps.end(), [limit](double g) { return g > limit; });
        };
        std::printf(
            "  frames           %.1f per second (%zu frames; %zu of them with a new picture of the strip, "
            "%.1f per second)\n",
            fps, shown.size(), distinct + (shown.empty() ? 0 : 1), static_cast<double>(distinct) / seconds);
        std::printf(
            "  frame gaps       median %.1f ms, 99th percentile %.1f ms, largest %.1f ms; %ld over 35 ms, "
            "%ld over 100 ms\n",
            Median(gaps), Percentile(gaps, 99), gapMax, over(35), over(100));
        // A gap in which the capture itself paused may have held a frame it did not see.
        double watchedMax = 0;
        std::size_t blind = 0;
        for (std::size_t i = 1; i < shown.size(); ++i) {
            double pause = 0;
            for (auto read = std::upper_bound(capture.reads.begin(), capture.reads.end(), shown[i - 1].time);
                 read != capture.reads.end() && read != capture.reads.begin() && *(read - 1) < shown[i].time;
                 ++read)
                pause = std::max(pause, *read - *(read - 1));
            if (pause > CapturePauseMs)
                ++blind;
            else
                watchedMax = std::max(watchedMax, gaps[i - 1]);
        }
        std::printf("  %-16s %zu gaps held a pause of the capture over %.0f ms; the largest of the others "
                    "%.1f ms\n",
                    "", blind, CapturePauseMs, watchedMax);
        add("fps", fps);
        add("gap_med", Median(gaps));
        add("gap_p99", Percentile(gaps, 99));
        add("gap_max", gapMax);
        add("gap_blind", static_cast<double>(blind));
        add("gap_watched", watchedMax);

        // The line's place on the strip in each picture, against where it stood at rest.
        const double pressed = std::isnan(capture.pressed) ? capture.start : capture.pressed;
        const std::vector<double> centres =
            PendulumLine::Centres(capture.line, frames, *options.line, pressed);
        const double vertical = PendulumLine::Vertical(capture.line, centres, pressed, options.pivotX);
        const double stripY = options.line->y + options.line->height / 2.0;
        const auto tip = [&](double centre) {
            const double angle = std::atan2(centre - vertical, options.pivotY - stripY);
            return std::pair(options.length * std::sin(angle), -options.length * std::cos(angle));
        };
        double tipJump = 0;
        std::size_t unseen = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (frames[i].time < from || frames[i].time >= to)
                continue;
            const double here = centres[frames[i].picture];
            if (std::isnan(here))
                ++unseen;
            const double before = i == 0 ? NaN : centres[frames[i - 1].picture];
            if (std::isnan(here) || std::isnan(before))
                continue;
            const auto [x0, y0] = tip(before);
            const auto [x1, y1] = tip(here);
            tipJump = std::max(tipJump, std::hypot(x1 - x0, y1 - y0));
        }
        const std::vector<PendulumLine::Crossing> crossings =
            PendulumLine::Crossings(frames, centres, vertical, from - nominal, to);
        std::printf("  tip              largest jump %.1f px between two frames (the line read at y=%.1f; "
                    "vertical at x=%.1f; %zu frames without the line)\n",
                    tipJump, stripY, vertical, unseen);
        add("tip", tipJump);

        std::vector<double> interpolated;
        std::vector<double> firstPast;
        struct OffBeat {
            double at;
            double off;
            double gap;
        };
        std::vector<OffBeat> offBeats;
        for (double beat : beats) {
            const PendulumLine::Crossing* nearest = nullptr;
            for (const PendulumLine::Crossing& c : crossings) {
                if (std::fabs(c.interpolated - beat) <= nominal / 2 &&
                    (nearest == nullptr ||
                     std::fabs(c.interpolated - beat) < std::fabs(nearest->interpolated - beat)))
                    nearest = &c;
            }
            if (nearest != nullptr) {
                interpolated.push_back(beat - nearest->interpolated);
                firstPast.push_back(beat - nearest->firstPast);
                // Whether a beat far off fell on a late frame tells a late frame from a
                // pendulum placed wrongly.
                if (std::fabs(interpolated.back() - options.offset) > 5 && offBeats.size() < 6)
                    offBeats.push_back({beat - from, interpolated.back() - options.offset, nearest->gap});
            }
        }
        const Spread crossing = SpreadOf(interpolated);
        const Spread firstFrame = SpreadOf(firstPast);
        const auto beyond = [](const std::vector<double>& values, double limit) {
            return std::count_if(values.begin(), values.end(),
                                 [limit](double v) { return std::fabs(v) > limit; });
        };
        const Spread corrected = SpreadOf(Less(interpolated, options.offset));
        const auto off = beyond(Less(interpolated, options.offset), 5);
        PrintSpread("sound - crossing", crossing, "ms");
        if (options.offset != 0)
            PrintSpread("  less the capture's own", corrected, "ms");
        std::printf("  %-27s (the crossing interpolated between the frames either side of the vertical; "
                    "%ld beats more than 5 ms off%s)\n",
                    "", off, options.offset != 0 ? ", less the capture's own" : "");
        for (std::size_t i = 0; i < offBeats.size(); ++i)
            std::printf("%s%.1f s %+.1f ms (frames %.0f ms apart)", i == 0 ? "  off by > 5 ms    at " : ", ",
                        offBeats[i].at / 1000, offBeats[i].off, offBeats[i].gap);
        if (!offBeats.empty())
            std::printf("%s\n", static_cast<std::size_t>(off) > offBeats.size() ? ", ..." : "");
        PrintSpread("sound - first frame past", firstFrame, "ms");
        add("sp_mean", crossing.mean);
        add("sp_std", crossing.stdDev);
        add("sp_max", crossing.largest);
        add("sp_n", static_cast<double>(crossing.count));
        add("sp_off", static_cast<double>(off));
        add("sp_cmean", corrected.mean);
        add("sp_cmax", corrected.largest);
        add("first_mean", firstFrame.mean);
        add("first_max", firstFrame.largest);
    }

    if (!options.displays.empty()) {
        // A beat's display is complete when the last of its areas has changed.
        std::vector<double> latest;
        std::vector<std::vector<double>> byArea(options.displays.size());
        for (double beat : beats) {
            std::optional<double> last;
            for (std::size_t i = 0; i < options.displays.size(); ++i) {
                if (const auto change = Nearest(capture.displayChanges[i], beat, nominal / 2)) {
                    byArea[i].push_back(*change - beat);
                    if (!last || std::fabs(*change - beat) > std::fabs(*last))
                        last = *change - beat;
                }
            }
            if (last)
                latest.push_back(*last);
        }
        for (std::size_t i = 0; i < options.displays.size(); ++i)
            PrintSpread((options.displays[i].name + " - sound").c_str(), SpreadOf(byArea[i]), "ms");
        const Spread whole = SpreadOf(latest);
        const Spread corrected = SpreadOf(Less(latest, -options.offset));
        if (options.displays.size() > 1)
            PrintSpread("beat display - sound", whole, "ms (the last of its areas)");
        if (options.offset != 0)
            PrintSpread("  less the capture's own", corrected, "ms");
        const auto outside = std::count_if(latest.begin(), latest.end(), [&options](double v) {
            return std::fabs(v + options.offset) > ScreenFrameMs;
        });
        add("disp_mean", whole.mean);
        add("disp_std", whole.stdDev);
        add("disp_max", whole.largest);
        add("disp_n", static_cast<double>(whole.count));
        add("disp_off", static_cast<double>(outside));
        add("disp_cmean", corrected.mean);
        add("disp_cmax", corrected.largest);
        if (!options.reference.empty()) {
            const Calibration calibration = PrintReference(ReadReference(options.reference), beats,
                                                           capture.displayChanges.front(), nominal);
            add("cal_median", calibration.median);
            add("cal_mean", calibration.spread.mean);
            add("cal_std", calibration.spread.stdDev);
            add("cal_max", calibration.spread.largest);
            add("cal_n", static_cast<double>(calibration.spread.count));
        }
    }
    std::printf("%s\n", summary.c_str());
    return 0;
}
