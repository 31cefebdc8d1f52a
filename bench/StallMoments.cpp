// Records a sink's monitor and, when a window is given, a strip across its pendulum line, all
// on the steady clock, and stops some processes for a while meanwhile if asked; prints the
// moments for stall_timing.sh, one a line, in milliseconds of the steady clock:
//   stall FROM TO        the processes were stopped at FROM and went on at TO
//   end T                the end of the recording
//   beat T               a beat's onset in the recording
//   frame T              a frame of the strip, first read at T
//   crossing T BEFORE AFTER   the line passed the vertical at T, interpolated between the
//                        frames first read at BEFORE and at AFTER
//   clock AT JUMP PPM    no data arrived for a while before the recording's moment AT (a
//                        stopped sound server), and its clock was fitted anew from there: it
//                        jumped by JUMP ms against the clock before (0 when the recording holds
//                        the time it missed), and runs PPM parts per million slower than the
//                        first piece (far from 0: the sink did not run at its pace there)
// The picture at rest is read during the first 800 ms; the program is meant to be started after
// that. Usage: stall_moments [options] SECONDS
//   --monitor SOURCE      the monitor to record (default e2e.monitor)
//   --pipewire            records through pw-record, PipeWire's own client, rather than parec:
//                         parec is a client of pipewire-pulse, which a stopped server stops too
//   --save FILE           writes the recording as a wave file
//   --window ID           the window whose pendulum line is read, with:
//   --line X,Y,W,H        a strip across the pendulum line, a few rows high (window coordinates)
//   --pivot-x X           where the line stands at rest when no picture shows it (default 154)
//   --stop PIDS           the processes to stop (comma-separated), with:
//   --at SECONDS          when to stop them, after the start
//   --for SECONDS         how long they stay stopped

#include "Clock.h"
#include "OnsetFinder.h"
#include "PendulumLine.h"
#include "Recorder.h"
#include "WindowCapture.h"

#include <QString>
#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
// The rate of the session's null sink.
constexpr int Rate = 44100;
// The picture at rest is read this long from the start.
constexpr double RestMs = 800;
// From one read of the strip to the next.
constexpr double ReadPeriodMs = 1;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

double Now() {
    return PlatformClock::Current().Now();
}

struct Options {
    double seconds = 0;
    QString monitor = QStringLiteral("e2e.monitor");
    QString save;
    Window window = 0;
    std::optional<ScreenArea> line;
    double pivotX = 154;
    std::vector<pid_t> stopped;
    double stopAt = 0;
    double stopFor = 0;
    Recorder::Program program = Recorder::Program::Parec;
};

bool Parse(int argc, char** argv, Options& options) {
    std::vector<const char*> plain;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool valued = option.rfind("--", 0) == 0 && option != "--pipewire";
        if (valued && i + 1 >= argc)
            return false;
        if (option == "--monitor") {
            options.monitor = QString::fromLocal8Bit(argv[++i]);
        } else if (option == "--save") {
            options.save = QString::fromLocal8Bit(argv[++i]);
        } else if (option == "--window") {
            options.window = static_cast<Window>(std::strtoul(argv[++i], nullptr, 0));
        } else if (option == "--line") {
            ScreenArea area;
            if (!ParseScreenArea(argv[++i], area))
                return false;
            options.line = area;
        } else if (option == "--pivot-x") {
            options.pivotX = std::atof(argv[++i]);
        } else if (option == "--stop") {
            std::istringstream pids(argv[++i]);
            std::string pid;
            while (std::getline(pids, pid, ','))
                options.stopped.push_back(static_cast<pid_t>(std::atol(pid.c_str())));
        } else if (option == "--at") {
            options.stopAt = std::atof(argv[++i]);
        } else if (option == "--for") {
            options.stopFor = std::atof(argv[++i]);
        } else if (option == "--pipewire") {
            options.program = Recorder::Program::PwRecord;
        } else if (valued) {
            return false;
        } else {
            plain.push_back(argv[i]);
        }
    }
    if (plain.size() != 1 || (options.window != 0) != options.line.has_value())
        return false;
    options.seconds = std::atof(plain[0]);
    return options.seconds > 0 &&
           (options.stopped.empty() ||
            (options.stopFor > 0 && options.stopAt + options.stopFor < options.seconds));
}

void Signal(const std::vector<pid_t>& pids, int signal) {
    for (pid_t pid : pids)
        kill(pid, signal);
}

// What the run saw: the strip's reads and the stall's moments (NaN when there was none).
struct Run {
    PendulumLine::Reads line;
    double start = 0;
    double stallFrom = NaN;
    double stallTo = NaN;
};

// Reads the strip (if any) every millisecond until the end, and stops and lets go on the
// processes on time.
Run Capture(const Options& options, WindowCapture* reader, int area) {
    Run run;
    run.start = Now();
    const double end = run.start + options.seconds * 1000;
    const double stopAt = run.start + options.stopAt * 1000;
    double next = run.start;
    for (double now = Now(); now < end; now = Now()) {
        if (!options.stopped.empty() && std::isnan(run.stallFrom) && now >= stopAt) {
            Signal(options.stopped, SIGSTOP);
            run.stallFrom = Now();
        }
        if (!std::isnan(run.stallFrom) && std::isnan(run.stallTo) &&
            now >= run.stallFrom + options.stopFor * 1000) {
            Signal(options.stopped, SIGCONT);
            run.stallTo = Now();
        }
        if (reader != nullptr) {
            const double before = Now();
            const bool read = reader->Read(area);
            const double moment = (before + Now()) / 2;
            const std::vector<ScreenArea> drawn = reader->TakeDrawn();
            const bool drawnOnLine = std::any_of(
                drawn.begin(), drawn.end(), [&options](const auto& a) { return a.Meets(*options.line); });
            if (read)
                run.line.Add(moment, reader->Pixels(area), reader->PixelCount(area), drawnOnLine);
        }
        next = std::max(next + ReadPeriodMs, Now());
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(next - Now()));
    }
    // However the loop ended, nothing stays stopped.
    if (!std::isnan(run.stallFrom) && std::isnan(run.stallTo)) {
        Signal(options.stopped, SIGCONT);
        run.stallTo = Now();
    }
    return run;
}
} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(
            stderr,
            "usage: stall_moments [--monitor SOURCE] [--pipewire] [--save FILE] [--window ID --line X,Y,W,H "
            "[--pivot-x X]] [--stop PIDS --at SECONDS --for SECONDS] SECONDS\n");
        return 2;
    }
    Display* display = nullptr;
    std::optional<WindowCapture> reader;
    int area = -1;
    if (options.window != 0) {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            std::fprintf(stderr, "stall_moments: cannot open the display\n");
            return 1;
        }
        reader.emplace(display, options.window);
        area = reader->Add(*options.line);
        if (!reader->Ready()) {
            std::fprintf(stderr,
                         "stall_moments: cannot read the window (shared memory and damage reports needed)\n");
            return 1;
        }
    }
    Recorder recorder(options.monitor, Rate, options.program);
    if (!recorder.Started()) {
        std::fprintf(stderr, "stall_moments: cannot start the recording\n");
        return 1;
    }
    const Run run = Capture(options, reader ? &*reader : nullptr, area);
    reader.reset();
    if (display != nullptr)
        XCloseDisplay(display);
    recorder.Stop();
    if (!options.save.isEmpty())
        recorder.Save(options.save);

    if (!std::isnan(run.stallFrom))
        std::printf("stall %.3f %.3f\n", run.stallFrom, run.stallTo);
    const std::vector<Recorder::Piece>& pieces = recorder.Pieces();
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const Recorder::Piece& before = pieces[i - 1];
        const double at = recorder.TimeOf(pieces[i].from);
        std::printf("clock %.3f %.3f %.0f\n", at, at - (before.origin + before.period * pieces[i].from),
                    (pieces[i].period / pieces.front().period - 1) * 1e6);
    }
    // A recording too short to fit a clock to places nothing.
    if (!pieces.empty()) {
        std::printf("end %.3f\n", recorder.TimeOf(static_cast<double>(recorder.Samples().size())));
        for (const OnsetFinder::Click& click : OnsetFinder({}).Find(recorder.Samples(), 1, Rate))
            std::printf("beat %.3f\n", recorder.TimeOf(static_cast<double>(click.frame)));
    }
    if (!run.line.pictures.empty()) {
        const double running = run.start + RestMs;
        const std::vector<PendulumLine::Frame> frames = PendulumLine::Frames(run.line.marks);
        const std::vector<double> centres = PendulumLine::Centres(run.line, frames, *options.line, running);
        const double vertical = PendulumLine::Vertical(run.line, centres, running, options.pivotX);
        for (const PendulumLine::Frame& frame : frames)
            std::printf("frame %.3f %zu\n", frame.time, frame.picture);
        for (const PendulumLine::Crossing& crossing :
             PendulumLine::Crossings(frames, centres, vertical, running, run.start + options.seconds * 1000))
            std::printf("crossing %.3f %.3f %.3f\n", crossing.interpolated, crossing.firstPast - crossing.gap,
                        crossing.firstPast);
    }
    return 0;
}
