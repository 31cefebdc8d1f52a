/*
 * Asks sndPlaySound for wave files at given cues, renders the OfflineDevice past those cues and
 * reads the outcome from the samples or from the device's list of started sounds. The fixture puts
 * a new device into the global AudioOutput before each test and resets that output afterwards, so
 * no sound carries over. Constant levels serve as labels: the level found at a frame tells which
 * sound is heard there.
 */
#include "audio/SystemSound.h"

#include "Cues.h"
#include "WaveFixtures.h"
#include "audio/AudioOutput.h"
#include "audio/OfflineDevice.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace {
class SystemSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = std::make_shared<OfflineDevice>(44100);
        AudioOutput::Install(device);
    }
    void TearDown() override { AudioOutput::Reset(); }

    float Left(const std::vector<float>& out, qint64 frame) {
        // The left samples sit at the even indexes of interleaved stereo, so frame 3 is read at
        // index 6.
        return out[static_cast<std::size_t>(2 * frame)];
    }

    WaveFixtures fixtures;
    std::shared_ptr<OfflineDevice> device;
};
} // namespace

TEST_F(SystemSoundTest, ANewSoundCutsThePlayingOne) {
    const QString first = fixtures.Constant("First.wav", 0.5, 20000);
    const QString second = fixtures.Constant("Second.wav", 0.25, 20000);
    ASSERT_TRUE(sndPlaySound(first, SND_ASYNC, CueAt(0)));
    ASSERT_TRUE(sndPlaySound(second, SND_ASYNC, CueAt(300)));
    const std::vector<float> out = device->Render(FrameOf(300) + 100);
    EXPECT_FLOAT_EQ(Left(out, FrameOf(0)), 0.5f);
    // The last frame before the second cue still carries the first sound. One frame later 0.25
    // stands alone, where a mix of the two would give 0.75.
    EXPECT_FLOAT_EQ(Left(out, FrameOf(300) - 1), 0.5f);
    EXPECT_FLOAT_EQ(Left(out, FrameOf(300)), 0.25f);
}

TEST_F(SystemSoundTest, AMissingFileFailsAndLeavesThePlayingSound) {
    const QString first = fixtures.Constant("First.wav", 0.5, 20000);
    ASSERT_TRUE(sndPlaySound(first, SND_ASYNC, CueAt(0)));
    EXPECT_FALSE(sndPlaySound(fixtures.Path("Missing.wav"), SND_ASYNC, CueAt(300)));
    const std::vector<float> out = device->Render(FrameOf(300) + 100);
    EXPECT_FLOAT_EQ(Left(out, FrameOf(300) + 50), 0.5f);
    EXPECT_EQ(device->Started().size(), 1u);
}

TEST_F(SystemSoundTest, AFileBeyondTheDecodersLimitsFailsLikeAMissingOne) {
    const auto tick = [](long, int) { return 0.1; };
    const QString first = fixtures.Constant("First.wav", 0.5, 20000);
    ASSERT_TRUE(sndPlaySound(first, SND_ASYNC, CueAt(0)));
    // The first file is 61 seconds long. The other two have only 800 frames, so nothing but their
    // rates, one below 8000 and one above 192000, can rule them out.
    for (const QString& path :
         {fixtures.Write("Long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 8000 * 61, tick),
          fixtures.Write("Slow.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 7999, 800, tick),
          fixtures.Write("Fast.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 192001, 800, tick)})
        EXPECT_FALSE(sndPlaySound(path, SND_ASYNC, CueAt(300))) << path.toStdString();
    const std::vector<float> out = device->Render(FrameOf(300) + 100);
    EXPECT_FLOAT_EQ(Left(out, FrameOf(300) + 50), 0.5f) << "the playing sound goes on";
    EXPECT_EQ(device->Started().size(), 1u);
}

TEST_F(SystemSoundTest, OnlyAsynchronousPlayIsOffered) {
    const QString first = fixtures.Constant("First.wav", 0.5, 100);
    EXPECT_FALSE(sndPlaySound(first, 0, CueAt(0)));
    // Rendering goes past the cue, so a sound wrongly accepted for it would have had its chance to
    // start.
    device->Render(FrameOf(0) + 200);
    EXPECT_TRUE(device->Started().empty());
}

TEST(SystemSoundWithoutDeviceTest, Fails) {
    WaveFixtures fixtures;
    const QString first = fixtures.Constant("First.wav", 0.5, 100);
    AudioOutput::Install(nullptr);
    EXPECT_FALSE(sndPlaySound(first, SND_ASYNC, CueAt(0)));
    AudioOutput::Reset();
}
