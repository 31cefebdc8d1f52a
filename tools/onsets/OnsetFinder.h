#pragma once

#include <vector>

// Finds the clicks in a recording. A click is detected where the rectified signal reaches the
// detection threshold and rises well above what sounded just before it, so the ringing tail of
// a drum is not taken for new clicks while a click on top of such a tail still is. A hold-off
// after each detection makes one click count once. Its onset is then the first sample that
// reaches a fixed share of that click's own peak, so loud and soft clicks of the same shape are
// placed alike, to the sample. A sound already under way at the start of the recording is
// not a click: its onset lies before the file.
class OnsetFinder {
public:
    struct Settings {
        double detectFraction = 0.2; // detection threshold, share of the recording's peak
        double floorLevel = 0.00316; // the detection threshold never goes below this (-50 dBFS)
        double riseRatio = 2.0;      // a click must exceed the level before it by this factor
        double onsetFraction = 0.2;  // share of the click's peak that marks its onset
        double holdOffMs = 50.0;     // no new click is detected this long after one
    };

    struct Click {
        long frame = 0;   // onset, in frames from the start of the recording
        float peak = 0.f; // the click's peak, full scale = 1
    };

    explicit OnsetFinder(Settings settings);

    // The clicks of `samples`, interleaved with `channels` channels at `rate` frames per second.
    // Channels are rectified and the loudest one counts at each frame.
    std::vector<Click> Find(const std::vector<float>& samples, int channels, double rate) const;

private:
    Settings settings_;
};
