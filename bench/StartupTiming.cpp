// Starts a program again and again and prints how long each start took from exec to its first
// window mapped on the X display (with a window manager: the frame it puts around the window).
// Usage: startup_timing RUNS PROGRAM [ARGUMENTS...]
// Needs DISPLAY; the program is ended with SIGTERM after each run.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {
using Clock = std::chrono::steady_clock;

struct EventFree {
    void operator()(xcb_generic_event_t* event) const { std::free(event); }
};
using Event = std::unique_ptr<xcb_generic_event_t, EventFree>;

// Waits up to the deadline for the next event.
Event NextEvent(xcb_connection_t* connection, Clock::time_point deadline) {
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            return Event(event);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(connection))
            return nullptr;
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
}

// Runs the program once; returns the milliseconds from exec to the first window mapped on the
// root window, or a negative number when none came within 20 s.
double TimeOneStart(xcb_connection_t* connection, char** command) {
    while (Event stale{xcb_poll_for_event(connection)}) {
    }
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // The program's messages would only clutter the figures.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execv(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    double elapsed = -1;
    const Clock::time_point deadline = start + std::chrono::seconds(20);
    while (Event event = NextEvent(connection, deadline)) {
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
            continue;
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
        if (map->override_redirect)
            continue;
        elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        break;
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return elapsed;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_timing RUNS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "startup_timing: cannot open the display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const double ms = TimeOneStart(connection, argv + 2);
        if (ms < 0) {
            std::fprintf(stderr, "startup_timing: %s mapped no window within 20 s\n", argv[2]);
            return 1;
        }
        times.push_back(ms);
        // Let the ended program's lock and sound stream go before the next start.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::sort(times.begin(), times.end());
    std::printf("%-40s runs %d  median %.0f ms  min %.0f ms  max %.0f ms\n", argv[2], runs,
                times[times.size() / 2], times.front(), times.back());
    xcb_disconnect(connection);
    return 0;
}
