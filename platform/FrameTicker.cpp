#include "FrameTicker.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace {
// How often the animation ticks while its window cannot be seen.
constexpr double UnseenPeriod = 100;
} // namespace

FrameTicker::FrameTicker(QWidget* window) : QObject(window), window_(window) {}

bool FrameTicker::DisplayPaced() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

double FrameTicker::FramePeriod() const {
    const QScreen* screen = window_->screen();
    return 1000.0 / std::max(30.0, screen ? screen->refreshRate() : 60.0);
}

bool FrameTicker::Seen() const {
    const QWindow* window = window_->windowHandle();
    return window_->isVisible() && !window_->isMinimized() && window && window->isExposed();
}

void FrameTicker::Start() {
    Watch();
    running_ = true;
    restarted_ = true;
    if (!timer_)
        timer_ = PlatformClock::Current().NewTimer([this] { Tick(); });
    const double now = PlatformClock::Current().Now();
    if (DisplayPaced() && Seen()) {
        watched_->requestUpdate();
        // Ticks on the clock stand in when the display stops asking for frames.
        next_ = now + UnseenPeriod;
    } else {
        next_ = now + FramePeriod();
    }
    Schedule();
}

void FrameTicker::Stop() {
    running_ = false;
    if (timer_)
        timer_->Cancel();
}

void FrameTicker::Watch() {
    QWindow* window = window_->windowHandle();
    if (window == watched_)
        return;
    if (watched_)
        watched_->removeEventFilter(this);
    watched_ = window;
    if (watched_)
        watched_->installEventFilter(this);
}

void FrameTicker::Schedule() {
    timer_->WakeAt(next_);
}

void FrameTicker::Tick() {
    const double now = PlatformClock::Current().Now();
    const bool seen = Seen();
    const bool paced = DisplayPaced() && seen;
    restarted_ = false;
    // A compositor that paces the frames shows each at its next refresh; elsewhere the frame
    // reaches the screen as it is painted.
    emit Frame(paced ? now + FramePeriod() : now, seen);
    // What the frame changed is painted and handed to the screen now, before the next frame
    // is asked for: the display then paces the next one by this one.
    QCoreApplication::sendPostedEvents(window_, QEvent::UpdateRequest);
    // Stopped or started again meanwhile: that call set what comes next.
    if (!running_ || restarted_)
        return;
    if (paced) {
        // The window's native window, made anew since, is the one asked.
        Watch();
        if (watched_)
            watched_->requestUpdate();
        next_ = now + UnseenPeriod;
    } else {
        // The next deadline of the grid that is still ahead: frames missed are skipped, not
        // made up.
        const double period = seen ? FramePeriod() : UnseenPeriod;
        const double late = std::max(0.0, now - next_);
        next_ += (std::floor(late / period) + 1) * period;
    }
    Schedule();
}

bool FrameTicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_ && running_) {
        if (event->type() == QEvent::UpdateRequest && DisplayPaced()) {
            // Ours: the frame paints what it changed. Letting it through would repaint the
            // whole window.
            Tick();
            return true;
        } else if (event->type() == QEvent::Expose && Seen() &&
                   next_ - PlatformClock::Current().Now() > FramePeriod()) {
            // Seen again: frames at the screen's pace from now on, not after the slow tick.
            next_ = PlatformClock::Current().Now();
            Schedule();
        }
    }
    return QObject::eventFilter(watched, event);
}
