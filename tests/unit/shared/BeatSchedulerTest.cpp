#include "BeatScheduler.h"

#include "audio/OfflineDevice.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {
std::shared_ptr<const Sample> Click(const QString& name) {
    auto sample = std::make_shared<Sample>();
    sample->path = name;
    sample->frames.assign(200, 0.5f);
    return sample;
}

// A run at 48 kHz whose every beat plays one click named after the setting in force when the
// beat was decided, and counts the bar in fours.
class BeatSchedulerTest : public ::testing::Test {
protected:
    BeatMark Decide(const Cue& cue) {
        target->Voices().Play(Click(setting), 0, 0, cue, target->Voices().NewGroup());
        BeatMark mark;
        mark.number = bar;
        bar = static_cast<qint16>(bar % 4 + 1);
        return mark;
    }
    // Frames started so far, with the names that sounded.
    std::vector<StartedVoice> Sounded(double until) {
        device.RenderUntil(until);
        return device.Started();
    }

    OfflineDevice device{48000, 0, 480};
    OfflineDevice* target = &device;
    QString setting = "a";
    qint16 bar = 1;
    BeatScheduler scheduler{[this](const Cue& cue) { return Decide(cue); },
                            [this](const BeatMark& mark) { bar = mark.number; }};
};
} // namespace

TEST_F(BeatSchedulerTest, BeatsAreCountedInFramesFromStartAndHeardInOrder) {
    scheduler.Start(&device, 1000, 500);
    std::vector<BeatScheduler::Beat> heard;
    for (double now = 1000; now <= 3600; now += 16.7) {
        scheduler.DecideAhead(now);
        for (const BeatScheduler::Beat& beat : scheduler.Heard(now)) {
            EXPECT_LE(beat.moment, now);
            EXPECT_GT(beat.moment, now - 16.7) << "a beat is shown on the frame after it is heard";
            heard.push_back(beat);
        }
    }
    ASSERT_EQ(heard.size(), 5u);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].number, static_cast<qint64>(i + 1));
        EXPECT_EQ(heard[i].frame, 48000 + 24000 * static_cast<qint64>(i + 1));
        EXPECT_DOUBLE_EQ(heard[i].interval, 500);
        EXPECT_EQ(heard[i].mark.number, static_cast<qint16>(i % 4 + 1));
    }
    // The pendulum is upright on every beat and at the far side half way between.
    EXPECT_DOUBLE_EQ(scheduler.Swing(1000), 0);
    EXPECT_DOUBLE_EQ(scheduler.Swing(1750), 1.5);
    const std::vector<StartedVoice> sounded = Sounded(3600);
    ASSERT_EQ(sounded.size(), 5u);
    for (std::size_t i = 0; i < sounded.size(); ++i)
        EXPECT_EQ(sounded[i].startFrame, heard[i].frame);
}

// Intervals that are no whole number of frames are rounded beat by beat from START, so they
// never drift: 60000 / 137 ms at 48 kHz is 21021.9 frames.
TEST_F(BeatSchedulerTest, FramesDoNotDriftAtTemposOfNoWholeFrameCount) {
    scheduler.Start(&device, 0, 60000.0 / 137);
    for (double now = 0; now < 60000; now += 20)
        scheduler.DecideAhead(now);
    const std::vector<StartedVoice> sounded = Sounded(60001);
    ASSERT_EQ(sounded.size(), 137u);
    EXPECT_EQ(sounded.back().startFrame, 48000LL * 60);
    for (std::size_t i = 0; i < sounded.size(); ++i)
        EXPECT_EQ(sounded[i].startFrame, std::llround(48000.0 * 60 / 137 * static_cast<double>(i + 1)));
}

// A change of what the beats sound like takes back every decided beat whose frame has not been
// rendered and decides it again from its place in the bar; rendered beats stay as they were.
TEST_F(BeatSchedulerTest, DecidingAgainReplacesOnlyBeatsNotYetRendered) {
    scheduler.Start(&device, 0, 500);
    scheduler.DecideAhead(0); // beats 1 and 2
    device.RenderUntil(600);  // beat 1 is on its way
    setting = "b";
    scheduler.DecideAgain(100);
    scheduler.DecideAhead(1600); // beats 3 and 4
    const std::vector<StartedVoice> sounded = Sounded(2100);
    ASSERT_EQ(sounded.size(), 4u);
    EXPECT_EQ(sounded[0].path, "a");
    EXPECT_EQ(sounded[1].path, "b");
    EXPECT_EQ(sounded[2].path, "b");
    EXPECT_EQ(sounded[1].startFrame, 48000);
    EXPECT_EQ(bar, 2) << "beats 2 to 5 were counted once each after beat 1";
}

// A new interval: the pendulum swings on from where it is, the next beat that can still move
// comes at the new interval, a rendered one stays, and no beat is lost or doubled.
TEST_F(BeatSchedulerTest, ANewIntervalBendsTheRunWhereItIs) {
    struct Case {
        double renderedTo; // milliseconds the stream is rendered ahead when the tempo changes
        qint64 thirdBeat;  // frame of beat 3
    };
    // At 1250 ms the pendulum is half way to beat 3; at the new interval of 400 ms it has
    // 200 ms to go. Rendered past 1500, beat 3 stays and the new pace starts there.
    const Case cases[] = {{1250, 48 * 1450}, {1510, 48 * 1500}};
    for (const Case& c : cases) {
        OfflineDevice run(48000, 0, 1);
        target = &run;
        scheduler.Start(&run, 0, 500);
        scheduler.DecideAhead(1250);
        run.RenderUntil(c.renderedTo);
        const double before = scheduler.Swing(1250);
        scheduler.SetInterval(400, 1250);
        EXPECT_DOUBLE_EQ(scheduler.Swing(1250), before) << "no jump";
        scheduler.DecideAhead(3000);
        run.RenderUntil(4000);
        const std::vector<StartedVoice>& sounded = run.Started();
        ASSERT_GE(sounded.size(), 5u) << c.renderedTo;
        EXPECT_EQ(sounded[1].startFrame, 48 * 1000);
        EXPECT_EQ(sounded[2].startFrame, c.thirdBeat) << c.renderedTo;
        for (std::size_t i = 3; i < sounded.size(); ++i)
            EXPECT_EQ(sounded[i].startFrame - sounded[i - 1].startFrame, 48 * 400)
                << c.renderedTo << " " << i;
        scheduler.Stop();
    }
}

TEST_F(BeatSchedulerTest, StopTakesBackTheBeatsNotYetRendered) {
    scheduler.Start(&device, 0, 300);
    scheduler.DecideAhead(0);
    device.RenderUntil(400);
    scheduler.Stop();
    EXPECT_FALSE(scheduler.Running());
    EXPECT_EQ(Sounded(5000).size(), 1u);
}
