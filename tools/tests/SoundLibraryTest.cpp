// Checks the sample library as shipped in Sounds/: every file the programs name is there,
// in the agreed format, trimmed, faded, normalised, and sounds like what it is called.

#include "Biquad.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <string>
#include <vector>

namespace {
constexpr double rate = 44100.0;

struct Sample {
    std::vector<float> values;
    SF_INFO info{};
    bool read = false;
};

Sample Load(const std::string& name) {
    Sample sample;
    const std::string path = std::string(SOUNDS_DIR) + "/" + name;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sample.info);
    if (!file) {
        return sample;
    }
    sample.values.resize(static_cast<std::size_t>(sample.info.frames * sample.info.channels));
    sample.read = sf_readf_float(file, sample.values.data(), sample.info.frames) == sample.info.frames;
    sf_close(file);
    return sample;
}

float Peak(const std::vector<float>& values) {
    float peak = 0.f;
    for (const float value : values) {
        peak = std::max(peak, std::fabs(value));
    }
    return peak;
}

double Decibels(double level) {
    return 20.0 * std::log10(level);
}

double Rms(const std::vector<float>& values, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        sum += static_cast<double>(values[i]) * values[i];
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

double LengthMs(const Sample& sample) {
    return static_cast<double>(sample.values.size()) * 1000.0 / rate;
}

// How loud a word sounds: the RMS of its loudest 50 ms.
double LoudnessDb(const std::vector<float>& values) {
    const std::size_t window = static_cast<std::size_t>(0.05 * rate);
    double loudest = 0.0;
    for (std::size_t start = 0; start + window <= values.size(); start += window / 10) {
        loudest = std::max(loudest, Rms(values, start, start + window));
    }
    return Decibels(loudest);
}

// How bright a sound is: the share of its RMS that lies above 2.5 kHz.
double HighShare(const std::vector<float>& values) {
    Biquad first = Biquad::HighPass(rate, 2500.0, 0.7071);
    Biquad second = Biquad::HighPass(rate, 2500.0, 0.7071);
    std::vector<float> high;
    for (const float value : values) {
        high.push_back(second.Process(first.Process(value)));
    }
    return Rms(high, 0, high.size()) / Rms(values, 0, values.size());
}

// Zero crossings per second over a stretch, twice the frequency of a plain tone.
double CrossingsPerSecond(const std::vector<float>& values, double fromMs, double toMs) {
    const std::size_t from = static_cast<std::size_t>(fromMs * rate / 1000.0);
    const std::size_t to = std::min(values.size(), static_cast<std::size_t>(toMs * rate / 1000.0));
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        crossings += (values[i - 1] < 0.f) != (values[i] < 0.f);
    }
    return crossings * rate / static_cast<double>(to - from);
}

struct Expectation {
    std::string name;
    double peakDb;
    double longestMs;
};

std::vector<Expectation> Library() {
    std::vector<Expectation> library = {
        {"Klack.wav", -1.0, 500.0},  {"Bassdrum.wav", -1.0, 500.0},  {"Snare.wav", -1.0, 500.0},
        {"HiHat.wav", -1.0, 500.0},  {"HandClaps.wav", -1.0, 500.0}, {"Crash.wav", -1.0, 2500.0},
        {"Sticks.wav", -1.0, 500.0}, {"Triangel.wav", -1.0, 500.0},
    };
    for (const char* voice : {"Tikta", "Englisch", "Computer"}) {
        for (int n = 1; n <= 8; ++n) {
            const std::string stem = std::string("Count/") + voice + "/" + std::to_string(n);
            library.push_back({stem + ".wav", -6.0, 600.0});
            library.push_back({stem + "a.wav", -1.0, 600.0});
        }
    }
    return library;
}
} // namespace

TEST(SoundLibrary, EverySampleIsTrimmedFadedAndNormalised) {
    for (const Expectation& expected : Library()) {
        SCOPED_TRACE(expected.name);
        const Sample sample = Load(expected.name);
        ASSERT_TRUE(sample.read);
        EXPECT_EQ(sample.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(sample.info.samplerate, 44100);
        EXPECT_EQ(sample.info.channels, 1);
        const float peak = Peak(sample.values);
        EXPECT_NEAR(Decibels(peak), expected.peakDb, 0.05);
        EXPECT_LT(LengthMs(sample), expected.longestMs);
        // The onset is the very first sample and the sound has died away at its end.
        EXPECT_GE(std::fabs(sample.values.front()), 0.009f * peak);
        EXPECT_LE(std::fabs(sample.values.back()), 0.002f * peak);
    }
}

TEST(SoundLibrary, AccentedCountsAreLouderAndBrighter) {
    for (const char* voice : {"Tikta", "Englisch", "Computer"}) {
        for (int n = 1; n <= 8; ++n) {
            const std::string stem = std::string("Count/") + voice + "/" + std::to_string(n);
            SCOPED_TRACE(stem);
            const Sample plain = Load(stem + ".wav");
            const Sample accented = Load(stem + "a.wav");
            ASSERT_TRUE(plain.read && accented.read);
            EXPECT_GT(LoudnessDb(accented.values), LoudnessDb(plain.values) + 2.5);
            EXPECT_GT(HighShare(accented.values), 1.2 * HighShare(plain.values));
        }
    }
}

TEST(SoundLibrary, BassdrumSweepsDownFromAbout150To50Hz) {
    const Sample drum = Load("Bassdrum.wav");
    ASSERT_TRUE(drum.read);
    // Half the crossing rate of a tone is its frequency.
    EXPECT_GT(CrossingsPerSecond(drum.values, 0.0, 15.0) / 2.0, 110.0);
    EXPECT_NEAR(CrossingsPerSecond(drum.values, 200.0, 400.0) / 2.0, 50.0, 5.0);
    // The beater's click puts a bright edge on the attack only.
    const auto afterMs = drum.values.begin() + static_cast<long>(rate / 1000.0 * 2.0);
    EXPECT_GT(HighShare(std::vector<float>(drum.values.begin(), afterMs)), 0.2);
    EXPECT_LT(
        HighShare(std::vector<float>(afterMs + static_cast<long>(rate / 1000.0 * 18.0), drum.values.end())),
        0.03);
}

TEST(SoundLibrary, PercussionHasItsOwnCharacter) {
    struct Character {
        std::string name;
        double shortestMs, longestMs; // length
        double minHighShare, maxHighShare;
    };
    const Character kit[] = {
        {"Klack.wav", 15.0, 80.0, 0.2, 0.9},       // a short wooden knock in the 1.5 to 6 kHz range
        {"Sticks.wav", 10.0, 80.0, 0.4, 1.0},      // shorter and higher than the knock
        {"HiHat.wav", 50.0, 200.0, 0.9, 1.0},      // short, nearly all above 2.5 kHz
        {"Snare.wav", 200.0, 500.0, 0.5, 0.95},    // noise of the wires over a low head tone
        {"HandClaps.wav", 150.0, 400.0, 0.2, 0.8}, // mid-range noise bursts
        {"Crash.wav", 1500.0, 2500.0, 0.8, 1.0},   // a long bright wash
        {"Triangel.wav", 300.0, 500.0, 0.5, 1.0},  // high partials ringing
    };
    for (const Character& c : kit) {
        SCOPED_TRACE(c.name);
        const Sample sample = Load(c.name);
        ASSERT_TRUE(sample.read);
        EXPECT_GE(LengthMs(sample), c.shortestMs);
        EXPECT_LE(LengthMs(sample), c.longestMs);
        const double share = HighShare(sample.values);
        EXPECT_GE(share, c.minHighShare);
        EXPECT_LE(share, c.maxHighShare);
    }
}

TEST(SoundLibrary, TriangelRingsWhileTheHiHatIsGone) {
    const Sample triangle = Load("Triangel.wav");
    const Sample hihat = Load("HiHat.wav");
    ASSERT_TRUE(triangle.read && hihat.read);
    const auto level = [](const Sample& s, double fromMs, double toMs) {
        return Decibels(Rms(s.values, static_cast<std::size_t>(fromMs * rate / 1000.0),
                            static_cast<std::size_t>(toMs * rate / 1000.0)));
    };
    EXPECT_GT(level(triangle, 250.0, 300.0), level(triangle, 0.0, 50.0) - 15.0);
    EXPECT_LT(level(hihat, 70.0, 100.0), level(hihat, 0.0, 30.0) - 20.0);
}
