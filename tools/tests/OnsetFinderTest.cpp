/*
 * Runs the finder on synthetic recordings whose click positions are known to the sample and
 * compares the frames found with the frames placed. AddClick and AddRinging mix sounds into a
 * silent buffer, and Find runs a mono buffer and reduces the result to frame numbers. The cases
 * cover steady series, loudness, ringing tails, a recording that starts within a click, the
 * hold-off, the floor, stereo and silence.
 */
#include "OnsetFinder.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {
constexpr double rate = 44100.0;

// Rounds to the nearest frame, so 123 ms become frame 5424. Sums of rounded values can differ from
// the rounded sum.
long Frame(double ms) {
    return std::lround(ms * rate / 1000.0);
}

// A short knock: a 2 kHz tone dying within a few milliseconds, rising over `attackMs` from its
// first sample on.
void AddClick(std::vector<float>& sound, long at, float amplitude, double attackMs = 0.0) {
    // Stops after 20 ms, when the decay has reached about 0.1 %, or at the end of the buffer.
    for (long i = 0; i < Frame(20.0) && at + i < static_cast<long>(sound.size()); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The 0.02 keeps the first sample above zero: with an attack of 1 ms it starts at 2 %.
        // Without an attack the cosine starts at 1, so the first sample is the loudest and the
        // onset is exactly `at`.
        const double rise = attackMs > 0.0 ? std::min(1.0, (t * 1000.0 + 0.02) / attackMs) : 1.0;
        sound[static_cast<std::size_t>(at + i)] +=
            amplitude *
            static_cast<float>(rise * std::exp(-t / 0.003) * std::cos(2.0 * std::numbers::pi * 2000.0 * t));
    }
}

// A tone that rings for a long time, as a bass drum or a triangle does.
void AddRinging(std::vector<float>& sound, long at, float amplitude, double decayMs) {
    // Runs to the end of the buffer. The phase of 1 radian puts the first sample at 84 % of the
    // amplitude, so the onset falls on `at` here too.
    for (long i = 0; at + i < static_cast<long>(sound.size()); ++i) {
        const double t = static_cast<double>(i) / rate;
        sound[static_cast<std::size_t>(at + i)] +=
            amplitude * static_cast<float>(std::exp(-t * 1000.0 / decayMs) *
                                           std::sin(2.0 * std::numbers::pi * 440.0 * t + 1.0));
    }
}

std::vector<long> Frames(const std::vector<OnsetFinder::Click>& clicks) {
    std::vector<long> frames;
    for (const OnsetFinder::Click& click : clicks) {
        frames.push_back(click.frame);
    }
    return frames;
}

std::vector<long> Find(const std::vector<float>& sound, OnsetFinder::Settings settings = {}) {
    return Frames(OnsetFinder(settings).Find(sound, 1, rate));
}
} // namespace

TEST(OnsetFinder, FindsEveryClickOfASteadySeriesToTheSample) {
    std::vector<float> sound(static_cast<std::size_t>(Frame(5200.0)));
    std::vector<long> placed;
    for (int i = 0; i < 10; ++i) {
        // Multiplies the rounded step instead of rounding each time, so all intervals are the same
        // 22050 frames.
        placed.push_back(Frame(123.0) + i * Frame(500.0));
        AddClick(sound, placed.back(), 0.8f);
    }
    EXPECT_EQ(Find(sound), placed);
}

TEST(OnsetFinder, PlacesLoudAndSoftClicksOfOneShapeAlike) {
    // Clicks that swell over a millisecond: a fixed threshold would meet the soft one later.
    std::vector<float> sound(static_cast<std::size_t>(Frame(1000.0)));
    // With the attack, the loud click peaks near 0.65, which sets the detection threshold near
    // 0.13. The softest one peaks near 0.14 and only just passes.
    const std::vector<long> placed = {Frame(100.0), Frame(400.0), Frame(700.0)};
    AddClick(sound, placed[0], 0.9f, 1.0);
    AddClick(sound, placed[1], 0.45f, 1.0);
    AddClick(sound, placed[2], 0.2f, 1.0);
    const std::vector<OnsetFinder::Click> clicks = OnsetFinder({}).Find(sound, 1, rate);
    ASSERT_EQ(clicks.size(), 3u);
    // The onset lies a little after the first sample, as the swell starts at 2 % and the onset
    // level is 20 % of the peak. What matters is that the distance is the same for all three.
    const long offset = clicks[0].frame - placed[0];
    EXPECT_GE(offset, 0);
    EXPECT_LT(offset, Frame(1.0));
    EXPECT_EQ(clicks[1].frame - placed[1], offset);
    EXPECT_EQ(clicks[2].frame - placed[2], offset);
    EXPECT_GT(clicks[0].peak, clicks[1].peak);
    EXPECT_GT(clicks[1].peak, clicks[2].peak);
}

TEST(OnsetFinder, CountsARingingSoundOnce) {
    std::vector<float> sound(static_cast<std::size_t>(Frame(1500.0)));
    AddRinging(sound, Frame(50.0), 0.9f, 400.0);
    EXPECT_EQ(Find(sound), std::vector<long>{Frame(50.0)});
}

TEST(OnsetFinder, FindsAClickOnTopOfARingingTailAtItsOwnStart) {
    std::vector<float> sound(static_cast<std::size_t>(Frame(1000.0)));
    // At 500 ms this tail is still at about 0.18, so the click has to stand out from real sound,
    // not from silence.
    AddRinging(sound, Frame(20.0), 0.9f, 300.0);
    AddClick(sound, Frame(500.0), 0.9f);
    EXPECT_EQ(Find(sound), (std::vector<long>{Frame(20.0), Frame(500.0)}));
}

TEST(OnsetFinder, LeavesOutAClickTheRecordingStartedIn) {
    // A recorder that connects in the middle of a click: its tail opens the file.
    std::vector<float> played(static_cast<std::size_t>(Frame(1200.0)));
    AddClick(played, Frame(100.0), 0.9f);
    AddClick(played, Frame(600.0), 0.9f);
    AddClick(played, Frame(1100.0), 0.9f);
    // The cuts fall 1, 2 and 5 ms into the first click, where its envelope is still at about 0.65,
    // 0.46 and 0.17. The threshold is near 0.18, so the tail opens the file above it, or only just
    // below.
    for (const double cutMs : {101.0, 102.0, 105.0}) {
        const std::vector<float> recorded(played.begin() + Frame(cutMs), played.end());
        EXPECT_EQ(Find(recorded), (std::vector<long>{Frame(600.0) - Frame(cutMs), Frame(1100.0) - Frame(cutMs)}))
            << "recording from " << cutMs << " ms";
    }
}

TEST(OnsetFinder, HoldOffDecidesWhetherCloseClicksCountOnce) {
    std::vector<float> sound(static_cast<std::size_t>(Frame(300.0)));
    AddClick(sound, Frame(50.0), 0.9f);
    // The clicks are 30 ms apart, between the two hold-offs tried below.
    AddClick(sound, Frame(80.0), 0.9f);
    struct Case {
        double holdOffMs;
        std::vector<long> expected;
    };
    for (const Case& c : {Case{50.0, {Frame(50.0)}}, Case{10.0, {Frame(50.0), Frame(80.0)}}}) {
        OnsetFinder::Settings settings;
        settings.holdOffMs = c.holdOffMs;
        EXPECT_EQ(Find(sound, settings), c.expected) << "hold-off " << c.holdOffMs << " ms";
    }
}

TEST(OnsetFinder, IgnoresNoiseBelowTheFloor) {
    std::vector<float> sound(static_cast<std::size_t>(Frame(1000.0)));
    for (std::size_t i = 0; i < sound.size(); ++i) {
        // A share of this signal's peak would be a threshold of 0.0002, so only the floor of
        // 0.00316 keeps the noise out.
        sound[i] = 0.001f * static_cast<float>(std::sin(static_cast<double>(i) * 0.37));
    }
    EXPECT_TRUE(Find(sound).empty());
    // Even now a fifth of the peak is about 0.002 and the floor still decides, but the click
    // passes it.
    AddClick(sound, Frame(600.0), 0.01f);
    EXPECT_EQ(Find(sound), std::vector<long>{Frame(600.0)});
}

TEST(OnsetFinder, HearsEveryChannel) {
    std::vector<float> mono(static_cast<std::size_t>(Frame(600.0)));
    AddClick(mono, Frame(100.0), 0.5f);
    AddClick(mono, Frame(400.0), 0.5f);
    // Left silent, the clicks on the right only.
    std::vector<float> stereo(mono.size() * 2, 0.f);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        // Frames are interleaved, left before right, so the odd places are the right channel.
        stereo[2 * i + 1] = mono[i];
    }
    EXPECT_EQ(Frames(OnsetFinder({}).Find(stereo, 2, rate)), (std::vector<long>{Frame(100.0), Frame(400.0)}));
}

TEST(OnsetFinder, FindsNothingInSilence) {
    // A share of a zero peak is zero, so here too the floor has to prevent detections. The empty
    // recording below must give an empty result as well.
    EXPECT_TRUE(Find(std::vector<float>(1000, 0.f)).empty());
    EXPECT_TRUE(Find({}).empty());
}
