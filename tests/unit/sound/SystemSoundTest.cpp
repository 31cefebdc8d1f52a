#include "audio/SystemSound.h"

#include "WaveFixtures.h"
#include "audio/AudioOutput.h"
#include "audio/OfflineDevice.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
// Sounds are cued a little into the stream, at 44.1 kHz.
qint64 FrameOf(double moment) {
    return std::llround((moment + 50) * 44100 / 1000.0);
}

Cue CueAt(double moment) {
    Cue cue;
    cue.frame = FrameOf(moment);
    cue.moment = moment;
    return cue;
}

class SystemSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = std::make_shared<OfflineDevice>(44100);
        AudioOutput::Install(device);
    }
    void TearDown() override { AudioOutput::Reset(); }

    float Left(const std::vector<float>& out, qint64 frame) {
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

TEST_F(SystemSoundTest, OnlyAsynchronousPlayIsOffered) {
    const QString first = fixtures.Constant("First.wav", 0.5, 100);
    EXPECT_FALSE(sndPlaySound(first, 0, CueAt(0)));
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
