#include "audio/Mixer.h"

#include "audio/Decibels.h"
#include "audio/OfflineDevice.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>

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

qint64 Frames(double milliseconds, int rate) {
    return std::llround(milliseconds * rate / 1000.0);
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
    ASSERT_TRUE(mixer.Play(Level(0.25f, 1000), 0, 0, 0, mixer.NewGroup()));
    ASSERT_TRUE(mixer.Play(Level(0.5f, 1000), -2000, -10000, 10, mixer.NewGroup()));
    const std::vector<float> out = device.Render(5000);

    const qint64 first = Frames(Mixer::OutputLatency, 44100);
    const qint64 second = Frames(10 + Mixer::OutputLatency, 44100);
    EXPECT_EQ(FirstSound(out), first);
    EXPECT_FLOAT_EQ(Left(out, first), 0.25f);
    EXPECT_FLOAT_EQ(Left(out, second), 0.25f + 0.05f);
    EXPECT_FLOAT_EQ(Right(out, second), 0.25f);
    EXPECT_FLOAT_EQ(Left(out, first + 1000), 0.05f);
    EXPECT_FLOAT_EQ(Left(out, second + 1000), 0.0f);
}

TEST(MixerTest, LoudSumsAreClippedNotWrapped) {
    OfflineDevice device(44100);
    Mixer& mixer = device.Voices();
    for (int i = 0; i < 3; ++i)
        mixer.Play(Level(0.5f, 100), 0, 0, 0, mixer.NewGroup());
    const std::vector<float> out = device.Render(3000);
    EXPECT_FLOAT_EQ(Left(out, Frames(Mixer::OutputLatency, 44100)), 1.0f);
}

// Each voice asked for at `moment` after `before` frames were rendered must begin on the frame
// of moment + OutputLatency, or at once when that frame has passed.
TEST(MixerTest, VoiceStartsOnTheFrameOfItsMoment) {
    struct Case {
        int period;
        qint64 before;
        double moment;
    };
    const Case cases[] = {
        {512, 0, 0},     {512, 0, 10.01},    {512, 1000, 3.3}, {512, 1000, 100}, {441, 700, 37.25},
        {64, 10, 200.5}, {4096, 5000, 60.7}, {512, 2300, 0},   {512, 9000, 20},
    };
    for (const Case& c : cases) {
        OfflineDevice device(44100, 0, c.period);
        device.Render(c.before);
        Mixer& mixer = device.Voices();
        mixer.Play(Level(0.5f, 300), 0, 0, c.moment, mixer.NewGroup());
        const std::vector<float> out = device.Render(20000);

        const qint64 expected = std::max(c.before, Frames(c.moment + Mixer::OutputLatency, 44100));
        EXPECT_EQ(c.before + FirstSound(out), expected) << "period " << c.period << " moment " << c.moment;
        ASSERT_EQ(device.Started().size(), 1u);
        EXPECT_EQ(device.Started()[0].startFrame, expected);
        EXPECT_EQ(device.Started()[0].moment, c.moment);
    }
}

// A sound card's callbacks wake up late by a varying amount, and the first ones fill its
// buffer at once; its sample clock may run a little fast or slow against the platform clock,
// and an underrun may delay all later frames. The voice must still start on the frame its
// moment gives, not on the frame of whichever callback saw the request.
TEST(MixerTest, LiveVoicesIgnoreCallbackWakeUpJitter) {
    struct Case {
        int period;
        double drift;
        qint64 tolerance;
        double firstMoment;
        double slip;
    };
    // With drift, the frame is worked out at the nominal rate from the mapping of the moment
    // the request is seen, which may differ from the exact frame by one; drift is followed
    // from three seconds into the stream on. Without it, the first beat comes right after the
    // buffer-filling start. A slip of the stream six seconds in is caught up within 1.5 s.
    const Case cases[] = {{256, 0, 0, 1300.25, 0},       {512, 0, 0, 1300.25, 0},
                          {1024, 0, 0, 1300.25, 0},      {512, 300e-6, 1, 4000.25, 0},
                          {441, -500e-6, 1, 4000.25, 0}, {512, 0, 0, 1300.25, 12.5},
                          {512, 300e-6, 1, 4000.25, 7.5}};
    const double slipAt = 6000;
    const int rate = 48000;
    for (const Case& c : cases) {
        Mixer mixer(rate);
        std::mt19937 random(static_cast<unsigned>(c.period));
        std::uniform_real_distribution<double> wakeUp(0.0, 8.0);
        std::uniform_real_distribution<double> noticed(0.0, 20.0);
        // Frame f leaves the speaker at deviceOrigin + f * framePeriod; callbacks come two buffers
        // early, the earliest of each quarter second on time.
        const double framePeriod = 1000.0 / (rate * (1 + c.drift));
        const double deviceOrigin = 1000.0;
        const double callbackLead = 2.0 * c.period * 1000.0 / rate;
        const double origin = deviceOrigin - callbackLead;
        std::vector<float> buffer(static_cast<std::size_t>(c.period) * 2);
        std::vector<qint64> onsets;
        std::vector<double> moments;
        double nextMoment = c.firstMoment;
        qint64 frame = 0;
        float previous = 0.0f;
        for (int callback = 0; frame < rate * 12; ++callback) {
            const double unslipped = origin + static_cast<double>(frame) * framePeriod;
            const double ideal = unslipped + (unslipped >= slipAt ? c.slip : 0.0);
            const double now = callback < 3 ? origin : ideal + (callback % 8 == 0 ? 0.0 : wakeUp(random));
            // The beat loop notices a beat up to 20 ms after its moment.
            if (nextMoment + noticed(random) <= now) {
                mixer.Play(Level(0.5f, 100), 0, 0, nextMoment, mixer.NewGroup());
                moments.push_back(nextMoment);
                nextMoment += 499.6;
            }
            mixer.RenderLive(buffer.data(), c.period, now);
            for (int i = 0; i < c.period; ++i) {
                const float left = buffer[static_cast<std::size_t>(2 * i)];
                if (left != 0.0f && previous == 0.0f)
                    onsets.push_back(frame + i);
                previous = left;
            }
            frame += c.period;
        }
        ASSERT_EQ(onsets.size(), moments.size()) << "period " << c.period;
        ASSERT_GT(onsets.size(), 15u);
        for (std::size_t i = 0; i < onsets.size(); ++i) {
            const double sounds = moments[i] + Mixer::OutputLatency;
            if (sounds >= slipAt && sounds < slipAt + 1500)
                continue;
            const double delay = sounds >= slipAt ? c.slip : 0.0;
            const qint64 exact = std::llround((sounds - delay - origin) / framePeriod);
            EXPECT_LE(std::abs(onsets[i] - exact), c.tolerance)
                << "period " << c.period << " drift " << c.drift << " beat " << i << " onset " << onsets[i]
                << " exact " << exact;
        }
    }
}

TEST(MixerTest, AMomentFarAheadIsTakenForAMistakeAndPlaysAtOnce) {
    OfflineDevice device(44100);
    device.Render(1000);
    Mixer& mixer = device.Voices();
    mixer.Play(Level(0.5f, 100), 0, 0, 60000, mixer.NewGroup());
    mixer.Play(Level(0.5f, 100), 0, 0, std::nan(""), mixer.NewGroup());
    device.Render(512);
    ASSERT_EQ(device.Started().size(), 2u);
    EXPECT_EQ(device.Started()[0].startFrame, 1000);
    EXPECT_EQ(device.Started()[1].startFrame, 1000);
}

TEST(MixerTest, AVoiceCutsTheEarlierVoiceOfItsGroup) {
    OfflineDevice device(44100);
    Mixer& mixer = device.Voices();
    const quint64 group = mixer.NewGroup();
    mixer.Play(Level(0.25f, 20000), 0, 0, 0, group);
    mixer.Play(Level(0.125f, 20000), 0, 0, 0, mixer.NewGroup());
    mixer.Play(Level(0.5f, 1000), 0, 0, 100, group);
    const std::vector<float> out = device.Render(30000);

    const qint64 cut = Frames(100 + Mixer::OutputLatency, 44100);
    EXPECT_FLOAT_EQ(Left(out, cut - 1), 0.375f);
    EXPECT_FLOAT_EQ(Left(out, cut), 0.625f);
    EXPECT_FLOAT_EQ(Left(out, cut + 1000), 0.125f);
}

TEST(MixerTest, AReleasedVoiceEndsWhereTheNextVoiceBegins) {
    OfflineDevice device(44100);
    Mixer& mixer = device.Voices();
    const quint64 released = mixer.NewGroup();
    mixer.Play(Level(0.25f, 20000), 0, 0, 0, released);
    device.Render(3000);
    mixer.Release(released);
    const std::vector<float> before = device.Render(2000);
    EXPECT_FLOAT_EQ(Left(before, 0), 0.25f);

    mixer.Play(Level(0.125f, 1000), 0, 0, 200, mixer.NewGroup());
    const std::vector<float> out = device.Render(20000);
    const qint64 next = Frames(200 + Mixer::OutputLatency, 44100) - 5000;
    EXPECT_FLOAT_EQ(Left(out, next - 1), 0.25f);
    EXPECT_FLOAT_EQ(Left(out, next), 0.125f);
}

TEST(MixerTest, AReleasedVoiceStillWaitingSoundsWithTheVoicesOfItsFrame) {
    // A beat's click whose buffer is released before the click has begun (the slot was
    // loaded again) still sounds together with the accent that starts on the same frame.
    OfflineDevice device(44100);
    Mixer& mixer = device.Voices();
    const quint64 click = mixer.NewGroup();
    mixer.Play(Level(0.25f, 5000), 0, 0, 100, click);
    mixer.Release(click);
    mixer.Play(Level(0.125f, 5000), 0, 0, 100, mixer.NewGroup());
    const std::vector<float> out = device.Render(20000);
    const qint64 start = Frames(100 + Mixer::OutputLatency, 44100);
    EXPECT_FLOAT_EQ(Left(out, start - 1), 0.0f);
    EXPECT_FLOAT_EQ(Left(out, start), 0.375f);
    EXPECT_FLOAT_EQ(Left(out, start + 4999), 0.375f);
}

TEST(MixerTest, LevelsChangeASoundingVoice) {
    OfflineDevice device(44100);
    Mixer& mixer = device.Voices();
    const quint64 group = mixer.NewGroup();
    mixer.Play(Level(0.5f, 20000), 0, 0, 0, group);
    device.Render(3000);
    mixer.SetLevels(group, -2000, 10000);
    const std::vector<float> out = device.Render(100);
    EXPECT_FLOAT_EQ(Left(out, 0), 0.0f);
    EXPECT_FLOAT_EQ(Right(out, 0), 0.05f);
}

TEST(MixerTest, MoreVoicesThanTheTableHoldsGiveWayToTheNewest) {
    OfflineDevice device(44100);
    Mixer& mixer = device.Voices();
    for (int i = 0; i < 100; ++i)
        mixer.Play(Level(0.001f, 100000, QString::number(i)), 0, 0, i, mixer.NewGroup());
    device.Render(50000);
    ASSERT_EQ(device.Started().size(), 100u);
    EXPECT_EQ(device.Started().back().path, "99");
}
