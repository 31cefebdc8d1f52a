/*
 * Runs the mixer into memory, with the moment of each frame fixed by `origin_`. Render does the
 * work; RenderUntil and Pull turn a clock time into a frame count for it. Resume, and a Wake after
 * Cork, set `restart_`, and the next Pull that goes through then moves `origin_`.
 */
#include "audio/OfflineDevice.h"

#include "Clock.h"

#include <algorithm>
#include <cmath>

OfflineDevice::OfflineDevice(int rate, double origin, int period)
    : mixer_(rate), origin_(origin), period_(std::max(1, period)) {
    mixer_.KeepStartLog();
}

std::shared_ptr<OfflineDevice> OfflineDevice::FollowingTheClock(int rate, int period) {
    auto device = std::make_shared<OfflineDevice>(rate, 0, period);
    device->following_ = true;
    return device;
}

std::vector<float> OfflineDevice::Render(qint64 frames) {
    // RenderUntil and Pull pass a negative count when the mixer is already past their moment.
    frames = std::max<qint64>(0, frames);
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    for (qint64 done = 0; done < frames;) {
        const int piece = static_cast<int>(std::min<qint64>(period_, frames - done));
        mixer_.Render(out.data() + 2 * done, piece);
        mixer_.Collect();
        done += piece;
    }
    return out;
}

std::vector<float> OfflineDevice::RenderUntil(double moment) {
    return Render(std::llround(FrameAt(moment)) - mixer_.Rendered());
}

void OfflineDevice::Pull(double now) {
    if (suspended_ || corked_)
        return;
    if (restart_) {
        // Places the next frame at `now` + `latency_`: with 44100 frames rendered at 44100 a
        // second, `now` 5000 and latency 20, `origin_` becomes 4020.
        origin_ = now + latency_ - static_cast<double>(mixer_.Rendered()) * 1000.0 / mixer_.Rate();
        restart_ = false;
        known_ = true;
    }
    if (latency_ > 0 && FrameAt(now) > static_cast<double>(mixer_.Rendered())) {
        mixer_.SkipTo(static_cast<qint64>(std::ceil(FrameAt(now))));
        mixer_.Collect();
    }
    // The frame heard exactly at the limit is included, hence the + 1 below.
    const auto last = static_cast<qint64>(std::floor(FrameAt(now + latency_)));
    Render(last + 1 - mixer_.Rendered());
}

void OfflineDevice::Resume() {
    suspended_ = false;
    restart_ = true;
}

void OfflineDevice::Cork() {
    corked_ = true;
}

void OfflineDevice::Wake() {
    resting_ = false;
    if (!corked_)
        return;
    corked_ = false;
    restart_ = true;
    known_ = false;
}

void OfflineDevice::Follow() {
    if (following_)
        Pull(PlatformClock::Current().Now());
}

qint64 OfflineDevice::Rendered() {
    Follow();
    return mixer_.Rendered();
}

bool OfflineDevice::Known() {
    // Pulling first lets a device that follows the clock settle a pending Wake before it answers.
    Follow();
    return known_;
}

double OfflineDevice::FrameAt(double moment) const {
    return (moment - origin_) * mixer_.Rate() / 1000.0;
}

double OfflineDevice::MomentOf(double frame) const {
    return origin_ + frame * 1000.0 / mixer_.Rate();
}
