#include "audio/Mixer.h"

#include "audio/Decibels.h"
#include "audio/OfflineDevice.h"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {
std::shared_ptr<const Sample> Level(float level, qint64 frames, const QString& path = "level.wav") {
    auto sample = std::make_shared<Sample>();
    sample->path = path;
    sample->frames.assign(static_cast<std::size_t>(frames) * 2, level);
    return sample;
}

float Left(const std::vector<float>& out, qint64 frame) {
    return out[static_cast<std::size_t>(2 * frame)];
}
float Right(const std::vector<float>& out, qint64 frame) {
    return out[static_cast<std::size_t>(2 * frame + 1)];
}

qint64 FirstSound(const std::vector<float>& out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != 0.0f)
            return static_cast<qint64>(i / 2);
    }
    return -1;
}

Cue At(qint64 frame, quint64 beat = 0, quint64 replaces = 0) {
    Cue cue;
    cue.frame = frame;
    cue.beat = beat;
    cue.replaces = replaces;
    return cue;
}
} // namespace

TEST(DecibelsTest, GainsFollowTheHundredthsOfADecibelLaw) {
    struct Case {
        long volume;
        long pan;
        float left;
        float right;
    };
    const Case cases[] = {
        {0, 0, 1.0f, 1.0f},         {-2000, 0, 0.1f, 0.1f},      {-600, 0, 0.501187f, 0.501187f},
        {-6000, 0, 0.001f, 0.001f}, {-10000, 0, 0.0f, 0.0f},     {0, -10000, 1.0f, 0.0f},
        {0, 10000, 0.0f, 1.0f},     {0, -4900, 1.0f, 0.003548f}, {0, 4900, 0.003548f, 1.0f},
        {0, -2000, 1.0f, 0.1f},     {-2000, 2000, 0.01f, 0.1f},
    };
    for (const Case& c : cases) {
        const Decibels::ChannelGains gains = Decibels::VoiceGains(c.volume, c.pan);
        EXPECT_NEAR(gains.left, c.left, 1e-6) << "volume " << c.volume << " pan " << c.pan;
        EXPECT_NEAR(gains.right, c.right, 1e-6) << "volume " << c.volume << " pan " << c.pan;
    }
}

TEST(MixerTest, VoicesSumAtTheirLevels) {
    OfflineDevice device(44100);
    Mixer& mixer = device.Voices();
    ASSERT_TRUE(mixer.Play(Level(0.25f, 1000), 0, 0, At(2205), mixer.NewGroup()));
    ASSERT_TRUE(mixer.Play(Level(0.5f, 1000), -2000, -10000, At(2646), mixer.NewGroup()));
    const std::vector<float> out = device.Render(5000);

    EXPECT_EQ(FirstSound(out), 2205);
    EXPECT_FLOAT_EQ(Left(out, 2205), 0.25f);
    EXPECT_FLOAT_EQ(Left(out, 2646), 0.25f + 0.05f);
    EXPECT_FLOAT_EQ(Right(out, 2646), 0.25f);
    EXPECT_FLOAT_EQ(Left(out, 2205 + 1000), 0.05f);
    EXPECT_FLOAT_EQ(Left(out, 2646 + 1000), 0.0f);
}

TEST(MixerTest, LoudSumsAreClippedNotWrapped) {
    OfflineDevice device(44100);
    Mixer& mixer = device.Voices();
    for (int i = 0; i < 3; ++i)
        mixer.Play(Level(0.5f, 100), 0, 0, At(10), mixer.NewGroup());
    const std::vector<float> out = device.Render(3000);
    EXPECT_FLOAT_EQ(Left(out, 10), 1.0f);
}

// A voice cued on a frame starts on exactly that frame whatever the period of the callbacks,
// or at once when that frame has already been rendered.
TEST(MixerTest, VoiceStartsOnItsFrame) {
    struct Case {
        int period;
        qint64 before;
        qint64 frame;
    };
    const Case cases[] = {
        {512, 0, 0},     {512, 0, 441},      {512, 1000, 1145}, {512, 1000, 6615}, {441, 700, 2345},
        {64, 10, 11047}, {4096, 5000, 7877}, {512, 2300, 0},    {512, 9000, 8999},
    };
    for (const Case& c : cases) {
        OfflineDevice device(44100, 0, c.period);
        device.Render(c.before);
        Mixer& mixer = device.Voices();
        mixer.Play(Level(0.5f, 300), 0, 0, At(c.frame), mixer.NewGroup());
        const std::vector<float> out = device.Render(20000);

        const qint64 expected = std::max(c.before, c.frame);
        EXPECT_EQ(c.before + FirstSound(out), expected) << "period " << c.period << " frame " << c.frame;
        ASSERT_EQ(device.Started().size(), 1u);
        EXPECT_EQ(device.Started()[0].startFrame, expected);
    }
}

TEST(MixerTest, AFrameFarAheadIsTakenForAMistakeAndPlaysAtOnce) {
    OfflineDevice device(44100);
    device.Render(1000);
    Mixer& mixer = device.Voices();
    mixer.Play(Level(0.5f, 100), 0, 0, At(1000 + 44100LL * 3600), mixer.NewGroup());
    device.Render(512);
    ASSERT_EQ(device.Started().size(), 1u);
    EXPECT_EQ(device.Started()[0].startFrame, 1000);
}

TEST(MixerTest, AVoiceCutsTheEarlierVoiceOfItsGroup) {
    OfflineDevice device(44100);
    Mixer& mixer = device.Voices();
    const quint64 group = mixer.NewGroup();
    mixer.Play(Level(0.25f, 20000), 0, 0, At(0), group);
    mixer.Play(Level(0.125f, 20000), 0, 0, At(0), mixer.NewGroup());
    mixer.Play(Level(0.5f, 1000), 0, 0, At(4410), group);
    const std::vector<float> out = device.Render(30000);

    EXPECT_FLOAT_EQ(Left(out, 4409), 0.375f);
    EXPECT_FLOAT_EQ(Left(out, 4410), 0.625f);
    EXPECT_FLOAT_EQ(Left(out, 4410 + 1000), 0.125f);
}

// A beat decided ahead is taken back while its frame is still to come; once its frame has been
// rendered it sounds as it was, and the voices meant to replace it are dropped, so a beat is
// never heard twice.
TEST(MixerTest, ABeatIsTakenBackOnlyBeforeItsFrameIsRendered) {
    struct Case {
        qint64 rendered; // frames rendered when the beat is taken back
        float heard;     // level on the beat's frame
    };
    const Case cases[] = {{0, 0.5f}, {4410, 0.5f}, {4411, 0.25f}, {4500, 0.25f}};
    for (const Case& c : cases) {
        OfflineDevice device(44100, 0, 1);
        Mixer& mixer = device.Voices();
        mixer.Play(Level(0.125f, 1000), 0, 0, At(4410, 7), mixer.NewGroup());
        mixer.Play(Level(0.125f, 1000), 0, 0, At(4410, 7), mixer.NewGroup());
        const std::vector<float> before = device.Render(c.rendered);
        mixer.Retract(7, 4410);
        mixer.Play(Level(0.5f, 1000), 0, 0, At(4410, 8, 7), mixer.NewGroup());
        std::vector<float> out = before;
        const std::vector<float> after = device.Render(10000);
        out.insert(out.end(), after.begin(), after.end());
        EXPECT_FLOAT_EQ(Left(out, 4410), c.heard) << "taken back after " << c.rendered << " frames";
        EXPECT_FLOAT_EQ(Left(out, 4410 + 999), c.heard) << "taken back after " << c.rendered << " frames";
    }
}

TEST(MixerTest, LevelsChangeASoundingVoice) {
    OfflineDevice device(44100);
    Mixer& mixer = device.Voices();
    const quint64 group = mixer.NewGroup();
    mixer.Play(Level(0.5f, 20000), 0, 0, At(0), group);
    device.Render(3000);
    mixer.SetLevels(group, -2000, 10000);
    const std::vector<float> out = device.Render(100);
    EXPECT_FLOAT_EQ(Left(out, 0), 0.0f);
    EXPECT_FLOAT_EQ(Right(out, 0), 0.05f);
}

TEST(MixerTest, MoreVoicesThanTheTableHoldsGiveWayToTheNewest) {
    OfflineDevice device(44100);
    Mixer& mixer = device.Voices();
    for (int i = 0; i < 200; ++i)
        mixer.Play(Level(0.001f, 100000, QString::number(i)), 0, 0, At(i), mixer.NewGroup());
    device.Render(50000);
    ASSERT_EQ(device.Started().size(), 200u);
    EXPECT_EQ(device.Started().back().path, "199");
}

// A beat that could not be taken back is kept, and so is every voice queued to replace it and
// every voice queued to replace one of those, wherever it was cued: the beat is heard once.
TEST(MixerTest, AKeptBeatStaysKeptDownAChainOfReplacements) {
    struct Case {
        qint64 renderedBeforeFirst;  // frames rendered when beat 1 is taken back
        qint64 renderedBeforeSecond; // and when its replacement, beat 2, is
        QString heard;
        qint64 frame;
    };
    const Case cases[] = {
        {0, 0, "3", 7000},
        {5000, 5000, "1", 4410},
        {0, 6500, "2", 6000},
    };
    for (const Case& c : cases) {
        OfflineDevice device(44100, 0, 1);
        Mixer& mixer = device.Voices();
        const quint64 group = mixer.NewGroup();
        mixer.Play(Level(0.5f, 100, "1"), 0, 0, At(4410, 1), group);
        device.Render(c.renderedBeforeFirst);
        ASSERT_TRUE(mixer.Retract(1, 4410));
        mixer.Play(Level(0.5f, 100, "2"), 0, 0, At(6000, 2, 1), group);
        device.Render(c.renderedBeforeSecond - device.Rendered());
        ASSERT_TRUE(mixer.Retract(2, 6000));
        mixer.Play(Level(0.5f, 100, "3"), 0, 0, At(7000, 3, 2), group);
        device.Render(10000);
        ASSERT_EQ(device.Started().size(), 1u) << c.heard.toStdString();
        EXPECT_EQ(device.Started()[0].path, c.heard);
        EXPECT_EQ(device.Started()[0].startFrame, c.frame) << c.heard.toStdString();
    }
}

// STOP's one request takes back every voice not started yet of the beats from the given one on;
// voices that started sound on, and so do voices of earlier beats and of no beat.
TEST(MixerTest, OneRequestTakesBackEveryLaterBeatNotStartedYet) {
    OfflineDevice device(44100, 0, 64);
    Mixer& mixer = device.Voices();
    mixer.Play(Level(0.1f, 100, "no beat"), 0, 0, At(5000), mixer.NewGroup());
    mixer.Play(Level(0.1f, 100, "3"), 0, 0, At(1000, 3), mixer.NewGroup());
    mixer.Play(Level(0.1f, 100, "4"), 0, 0, At(6000, 4), mixer.NewGroup());
    mixer.Play(Level(0.1f, 100, "5"), 0, 0, At(7000, 5), mixer.NewGroup());
    mixer.Play(Level(0.1f, 100, "2"), 0, 0, At(8000, 2), mixer.NewGroup());
    device.Render(2000);
    const std::size_t room = mixer.Room();
    ASSERT_TRUE(mixer.RetractFrom(3));
    EXPECT_EQ(room - mixer.Room(), 1u);
    device.Render(10000);
    QStringList started;
    for (const StartedVoice& voice : device.Started())
        started << voice.path;
    EXPECT_EQ(started.join(','), "3,no beat,2");
}

// A request the full queue cannot take is refused and counted, never dropped in silence; once
// the audio thread has taken the queue, requests go through again.
TEST(MixerTest, AFullQueueRefusesAndCountsEveryRequest) {
    OfflineDevice device(44100);
    Mixer& mixer = device.Voices();
    const quint64 group = mixer.NewGroup();
    while (mixer.SetLevels(group, 0, 0)) {
    }
    EXPECT_EQ(mixer.Room(), 0u);
    EXPECT_EQ(mixer.Refused(), 1u);
    EXPECT_FALSE(mixer.Play(Level(0.5f, 100), 0, 0, At(100, 1), group));
    EXPECT_FALSE(mixer.Retract(1, 100));
    EXPECT_FALSE(mixer.RetractFrom(1));
    EXPECT_EQ(mixer.Refused(), 4u);
    device.Render(512);
    EXPECT_TRUE(mixer.Play(Level(0.5f, 100), 0, 0, At(600, 2), group));
    device.Render(1000);
    EXPECT_EQ(device.Started().size(), 1u);
}

// The audio thread tells what it has taken up for rendering, and whether anything still sounds,
// waits or is queued: a stream at rest may stop only then.
TEST(MixerTest, ClaimedFramesAndIdleness) {
    OfflineDevice device(44100, 0, 256);
    Mixer& mixer = device.Voices();
    EXPECT_TRUE(mixer.Idle());
    mixer.Play(Level(0.5f, 1000), 0, 0, At(500), mixer.NewGroup());
    EXPECT_FALSE(mixer.Idle()) << "queued";
    device.Render(700);
    EXPECT_EQ(mixer.Claimed(), 700);
    EXPECT_FALSE(mixer.Idle()) << "sounding";
    device.Render(800);
    EXPECT_TRUE(mixer.Idle());
}

// After the stream played past frames the mixer never rendered, it goes on from the first
// frame still to be heard: a voice cued in the frames skipped is left out whole, a voice that
// was sounding ends instead of going on as a cut-off piece, and a voice cued after them starts
// on its frame. A beat whose frame has already passed when it is rendered is left out too; a
// voice of no beat starts at once.
TEST(MixerTest, FramesPlayedPastAreSkippedWithTheirVoicesWhole) {
    OfflineDevice device(44100, 0, 256);
    Mixer& mixer = device.Voices();
    const quint64 group = mixer.NewGroup();
    mixer.Play(Level(0.5f, 3000, "sounding"), 0, 0, At(100, 1), group);
    mixer.Play(Level(0.5f, 300, "skipped"), 0, 0, At(2000, 2), mixer.NewGroup());
    mixer.Play(Level(0.5f, 300, "straddling"), 0, 0, At(4900, 3), mixer.NewGroup());
    mixer.Play(Level(0.25f, 300, "after"), 0, 0, At(5300, 4), mixer.NewGroup());
    device.Render(1000);
    mixer.SkipTo(5000);
    EXPECT_EQ(mixer.Rendered(), 5000);
    EXPECT_EQ(mixer.Claimed(), 5000);
    mixer.SkipTo(4000);
    EXPECT_EQ(mixer.Rendered(), 5000) << "never back";
    const std::vector<float> out = device.Render(1000);
    EXPECT_EQ(FirstSound(out), 300) << "nothing sounds before the voice cued after the skip";
    EXPECT_FLOAT_EQ(Left(out, 300), 0.25f) << "that voice alone";
    mixer.Play(Level(0.5f, 100, "late beat"), 0, 0, At(5800, 5), mixer.NewGroup());
    mixer.Play(Level(0.5f, 100, "late sound"), 0, 0, At(5800), mixer.NewGroup());
    const std::vector<float> later = device.Render(500);
    EXPECT_EQ(FirstSound(later), 0);
    EXPECT_FLOAT_EQ(Left(later, 0), 0.5f) << "the sound of no beat alone, at once";
    QStringList started;
    for (const StartedVoice& voice : device.Started())
        started << voice.path + "@" + QString::number(voice.startFrame);
    EXPECT_EQ(started, QStringList({"sounding@100", "after@5300", "late sound@6000"}));
    EXPECT_TRUE(mixer.Idle()) << "every voice skipped is finished and released";
}
