// The reference for picture_timing: a window that flashes a white square and a click meant for
// the same moment, through the same X server and sound server as the programs. The click is
// placed as the programs place their beats: the frame written next is heard after the latency
// the sound server reports for the stream. The flash is drawn at its moment by a thread that
// sleeps until then. Whatever picture_timing then reads between flash and click is its own.
// Usage: reference_flash RATE INTERVAL_MS COUNT LOG
// Opens a window titled "reference flash" (160x160, black; the square 40,40 80x80), flashes
// COUNT times every INTERVAL_MS from three seconds after the window appeared, and writes LOG,
// one line a flash, once the last click has sounded: the moment meant, the steady clock before and after the
// square was drawn (the server had drawn it when the second was read), and when the click is heard as the
// sound server tells it (the moment meant, to the frame).

#include "Clock.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <pulse/simple.h>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr int Size = 160;
constexpr int Square = 80;
constexpr double FirstFlashMs = 3000;
constexpr double FlashMs = 100;
// Written at a time, and what the stream keeps ahead of the sink.
constexpr double ChunkMs = 2;
constexpr double BufferMs = 20;
// The click: a 3 kHz tone that starts at its peak and dies within a few milliseconds.
constexpr double ClickHz = 3000;
constexpr double ClickDecayMs = 0.6;
constexpr double ClickMs = 4;

double Now() {
    return PlatformClock::Current().Now();
}

void SleepUntil(double moment) {
    const double wait = moment - Now();
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
}

struct Flash {
    double meant = 0;
    double drawnBefore = 0;
    double drawnAfter = 0;
    double heard = std::nan("");
};

// Plays silence with a click at each flash's moment until the last one has sounded.
bool PlayClicks(int rate, std::vector<Flash>& flashes, const std::atomic<bool>& go) {
    pa_sample_spec frames{};
    frames.format = PA_SAMPLE_FLOAT32LE;
    frames.rate = static_cast<std::uint32_t>(rate);
    frames.channels = 1;
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = static_cast<std::uint32_t>(rate * BufferMs / 1000 * sizeof(float));
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = static_cast<std::uint32_t>(rate * ChunkMs / 1000 * sizeof(float));
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "reference flash", PA_STREAM_PLAYBACK, nullptr, "clicks",
                                      &frames, nullptr, &buffer, &error);
    if (stream == nullptr)
        return false;
    const auto chunk = static_cast<long>(std::lround(rate * ChunkMs / 1000));
    const auto clickFrames = static_cast<long>(std::lround(rate * ClickMs / 1000));
    std::vector<float> click(static_cast<std::size_t>(clickFrames));
    for (long i = 0; i < clickFrames; ++i) {
        const double ms = 1000.0 * static_cast<double>(i) / rate;
        click[static_cast<std::size_t>(i)] = static_cast<float>(
            0.8 * std::cos(2 * std::numbers::pi * ClickHz * ms / 1000) * std::exp(-ms / ClickDecayMs));
    }
    std::vector<long> startFrames(flashes.size(), -1);
    std::vector<float> data(static_cast<std::size_t>(chunk));
    long written = 0;
    bool ok = true;
    while (ok && go) {
        // The frame written next is heard once what the stream holds has been played.
        const double heard = Now() + static_cast<double>(pa_simple_get_latency(stream, &error)) / 1000;
        for (std::size_t k = 0; k < flashes.size(); ++k) {
            if (startFrames[k] < 0 && flashes[k].meant < heard + ChunkMs) {
                const long offset = std::max(0L, std::lround((flashes[k].meant - heard) * rate / 1000));
                startFrames[k] = written + offset;
                flashes[k].heard = heard + 1000.0 * static_cast<double>(offset) / rate;
            }
        }
        std::fill(data.begin(), data.end(), 0.f);
        for (long start : startFrames) {
            for (long i = std::max(start, written);
                 start >= 0 && i < std::min(start + clickFrames, written + chunk); ++i)
                data[static_cast<std::size_t>(i - written)] += click[static_cast<std::size_t>(i - start)];
        }
        ok = pa_simple_write(stream, data.data(), data.size() * sizeof(float), &error) >= 0;
        written += chunk;
        if (startFrames.back() >= 0 && written > startFrames.back() + rate / 2)
            break;
    }
    pa_simple_drain(stream, &error);
    pa_simple_free(stream);
    return ok;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: reference_flash RATE INTERVAL_MS COUNT LOG\n");
        return 2;
    }
    const int rate = std::atoi(argv[1]);
    const double interval = std::atof(argv[2]);
    const int count = std::atoi(argv[3]);
    if (rate < 8000 || !(interval > FlashMs) || count < 1) {
        std::fprintf(stderr, "reference_flash: a rate of 8000 or more, an interval over %.0f ms, a count\n",
                     FlashMs);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "reference_flash: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const unsigned long black = BlackPixel(display, screen);
    const unsigned long white = WhitePixel(display, screen);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, Size, Size, 0, black, black);
    XStoreName(display, window, "reference flash");
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == Expose)
            break;
    }
    GC gc = XCreateGC(display, window, 0, nullptr);

    std::vector<Flash> flashes(static_cast<std::size_t>(count));
    const double first = Now() + FirstFlashMs;
    for (int k = 0; k < count; ++k)
        flashes[static_cast<std::size_t>(k)].meant = first + k * interval;
    std::atomic<bool> go = true;
    bool played = false;
    std::thread sound([&] { played = PlayClicks(rate, flashes, go); });

    for (Flash& flash : flashes) {
        SleepUntil(flash.meant);
        flash.drawnBefore = Now();
        XSetForeground(display, gc, white);
        XFillRectangle(display, window, gc, (Size - Square) / 2, (Size - Square) / 2, Square, Square);
        XSync(display, False);
        flash.drawnAfter = Now();
        SleepUntil(flash.meant + FlashMs);
        XSetForeground(display, gc, black);
        XFillRectangle(display, window, gc, (Size - Square) / 2, (Size - Square) / 2, Square, Square);
        XSync(display, False);
    }
    SleepUntil(flashes.back().meant + 1500);
    go = false;
    sound.join();
    XFreeGC(display, gc);
    XCloseDisplay(display);
    if (!played) {
        std::fprintf(stderr, "reference_flash: cannot play through the sound server\n");
        return 1;
    }
    // Written under another name and then renamed, so that a reader never finds half a log.
    const std::string log = argv[4];
    FILE* file = std::fopen((log + ".part").c_str(), "w");
    if (file == nullptr)
        return 1;
    for (const Flash& flash : flashes)
        std::fprintf(file, "%.4f %.4f %.4f %.4f\n", flash.meant, flash.drawnBefore, flash.drawnAfter,
                     flash.heard);
    std::fclose(file);
    return std::rename((log + ".part").c_str(), log.c_str()) == 0 ? 0 : 1;
}
