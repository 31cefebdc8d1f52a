#include "SampleFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
float Peak(const std::vector<float>& sound) {
    float peak = 0.f;
    for (const float value : sound) {
        peak = std::max(peak, std::fabs(value));
    }
    return peak;
}
} // namespace

TEST(SampleFile, FinishingCutsSilenceFadesAndSetsThePeak) {
    // 100 silent frames, a faint lead-in below 1 % of the peak, the sound, then silence again.
    std::vector<float> sound(100, 0.f);
    sound.insert(sound.end(), {0.001f, -0.002f});
    for (int i = 0; i < 1000; ++i) {
        sound.push_back(0.3f * std::cos(static_cast<float>(i) * 0.2f) *
                        std::exp(-static_cast<float>(i) / 400.f));
    }
    sound.insert(sound.end(), 500, 0.f);

    const std::vector<float> finished = SampleFile::Finished(sound, 1000.0, -1.0, 50.0);
    ASSERT_EQ(finished.size(), 1000u);
    EXPECT_NEAR(20.0 * std::log10(Peak(finished)), -1.0, 1e-4);
    // The onset is the first sample, at its full value scaled by the same gain as the peak.
    EXPECT_NEAR(finished.front(), std::pow(10.f, -1.f / 20.f), 1e-4);
    EXPECT_EQ(finished.back(), 0.f);
    // The fade ends the sound smoothly: its last 50 samples shrink towards 0.
    EXPECT_LT(std::fabs(finished[finished.size() - 10]), 0.01f);
}

TEST(SampleFile, WrittenSamplesReadBackAsSixteenBitMono) {
    const char* dir = std::getenv("TEST_DATA_DIR");
    const std::string path =
        (dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path()) / "samplefile-roundtrip.wav";
    const std::vector<float> sound = {0.f, 0.5f, -0.5f, 0.891f, -0.891f, 0.25f};
    ASSERT_TRUE(SampleFile::Write(path, sound, 44100.0));
    std::vector<float> back;
    double rate = 0.0;
    ASSERT_TRUE(SampleFile::Read(path, back, rate));
    EXPECT_EQ(rate, 44100.0);
    ASSERT_EQ(back.size(), sound.size());
    for (std::size_t i = 0; i < sound.size(); ++i) {
        // Written at 32767 steps per full scale, read back at 32768.
        EXPECT_NEAR(back[i], sound[i], 2.0 / 32768.0);
    }
    EXPECT_FALSE(SampleFile::Read(path + ".missing", back, rate));
}
