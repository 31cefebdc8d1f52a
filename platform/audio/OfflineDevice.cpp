#include "audio/OfflineDevice.h"

#include <algorithm>
#include <cmath>

OfflineDevice::OfflineDevice(int rate, double origin, int period)
    : mixer_(rate), origin_(origin), period_(std::max(1, period)) {
    mixer_.KeepStartLog();
}

std::vector<float> OfflineDevice::Render(qint64 frames) {
    frames = std::max<qint64>(0, frames);
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    for (qint64 done = 0; done < frames;) {
        const int piece = static_cast<int>(std::min<qint64>(period_, frames - done));
        mixer_.Render(out.data() + 2 * done, piece);
        mixer_.Collect();
        done += piece;
    }
    rendered_ += frames;
    return out;
}

std::vector<float> OfflineDevice::RenderUntil(double moment) {
    return Render(std::llround(FrameAt(moment)) - rendered_);
}

double OfflineDevice::FrameAt(double moment) const {
    return (moment - origin_) * mixer_.Rate() / 1000.0;
}

double OfflineDevice::MomentOf(double frame) const {
    return origin_ + frame * 1000.0 / mixer_.Rate();
}
