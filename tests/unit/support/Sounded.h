#pragma once

#include "audio/StartedVoice.h"

#include <vector>

// The output frames at which the voices meant for moments after `moment` started, in order.
inline std::vector<qint64> StartFramesAfter(const std::vector<StartedVoice>& sounded, double moment) {
    std::vector<qint64> frames;
    for (const StartedVoice& voice : sounded)
        if (voice.moment > moment)
            frames.push_back(voice.startFrame);
    return frames;
}
