#include "BeatScheduler.h"

#include "audio/OfflineDevice.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {
constexpr int Rate = 48000;
constexpr double FramePeriod = 16.7;

std::shared_ptr<const Sample> Click(const QString& name) {
    auto sample = std::make_shared<Sample>();
    sample->path = name;
    sample->frames.assign(200, 0.5f);
    return sample;
}

qint64 FrameAtMs(double milliseconds) {
    return std::llround(milliseconds * Rate / 1000);
}

// A run at 48 kHz whose every beat plays one click named after the setting in force when the
// beat was decided, in one group as a sample slot's sounds are (a beat that starts cuts the one
// before), and counts the bar in fours. The window's frames pull the device as a sound server
// would, `latency` ahead of what is heard.
class BeatSchedulerTest : public ::testing::Test {
protected:
    BeatMark Decide(const Cue& cue) {
        ++decided;
        target->Voices().Play(Click(setting), 0, 0, cue, group);
        BeatMark mark;
        mark.number = bar;
        bar = static_cast<qint16>(bar % 4 + 1);
        return mark;
    }
    // One frame of the window: the stream is pulled, beats are decided and the heard ones noted.
    void Frame(double now) {
        target->Pull(now);
        Window(now);
    }
    // The window's part of a frame alone, as while the sound server stands still.
    void Window(double now) {
        latest = now;
        scheduler.DecideAhead(now);
        for (const BeatScheduler::Beat& beat : scheduler.Heard(now)) {
            EXPECT_LT(beat.frame, target->Rendered()) << "heard before it was rendered";
            heard.push_back(beat);
        }
    }
    void Run(double from, double to) {
        for (double now = from; now < to; now += FramePeriod)
            Frame(now);
    }
    // Switches to a device of its own, pulled `latency` ahead, that has played for a second.
    void Use(OfflineDevice& other, double latency) {
        target = &other;
        group = other.Voices().NewGroup();
        other.SetLatency(latency);
        for (double now = 0; now < 1000; now += FramePeriod)
            other.Pull(now);
    }

    std::shared_ptr<OfflineDevice> device = std::make_shared<OfflineDevice>(Rate, 0, 480);
    OfflineDevice* target = device.get();
    // The clock time of the last frame of the window.
    double latest = 0;
    quint64 group = device->Voices().NewGroup();
    QString setting = "a";
    qint16 bar = 1;
    int decided = 0;
    std::function<void()> onRewind;
    std::vector<BeatScheduler::Beat> heard;
    BeatScheduler scheduler{[this](const Cue& cue) { return Decide(cue); },
                            [this](const BeatMark& mark) {
                                bar = mark.number;
                                if (onRewind)
                                    std::exchange(onRewind, nullptr)();
                            }};
};
} // namespace

TEST_F(BeatSchedulerTest, BeatsAreCountedInFramesFromStartAndHeardInOrder) {
    scheduler.Start(device, 1000, 500);
    for (double now = 1000; now <= 3600; now += FramePeriod) {
        const std::size_t before = heard.size();
        Frame(now);
        for (std::size_t i = before; i < heard.size(); ++i) {
            EXPECT_LE(heard[i].moment, now);
            EXPECT_GT(heard[i].moment, now - FramePeriod) << "a beat is shown on the frame after it is heard";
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
    const std::vector<StartedVoice>& sounded = device->Started();
    ASSERT_EQ(sounded.size(), 5u);
    for (std::size_t i = 0; i < sounded.size(); ++i)
        EXPECT_EQ(sounded[i].startFrame, heard[i].frame);
    EXPECT_FALSE(device->Resting()) << "START woke the device";
    scheduler.Stop();
    EXPECT_TRUE(device->Resting()) << "STOP lets it rest";
}

// Intervals that are no whole number of frames are rounded beat by beat from START, so they
// never drift: 60000 / 137 ms at 48 kHz is 21021.9 frames.
TEST_F(BeatSchedulerTest, FramesDoNotDriftAtTemposOfNoWholeFrameCount) {
    scheduler.Start(device, 0, 60000.0 / 137);
    Run(0, 60100);
    const std::vector<StartedVoice>& sounded = device->Started();
    ASSERT_EQ(sounded.size(), 137u);
    EXPECT_EQ(sounded.back().startFrame, 48000LL * 60);
    for (std::size_t i = 0; i < sounded.size(); ++i)
        EXPECT_EQ(sounded[i].startFrame, std::llround(48000.0 * 60 / 137 * static_cast<double>(i + 1)));
}

// A change of what the beats sound like takes back every decided beat whose frame has not been
// rendered and decides it again from its place in the bar; rendered beats stay as they were.
TEST_F(BeatSchedulerTest, DecidingAgainReplacesOnlyBeatsNotYetRendered) {
    const auto run = std::make_shared<OfflineDevice>(Rate, 0, 480);
    Use(*run, 120);
    scheduler.Start(run, 1000, 500);
    Run(1000, 1400); // beat 1, at 1500, is on its way
    setting = "b";
    scheduler.DecideAgain(1400);
    Run(1400, 3300);
    const std::vector<StartedVoice>& sounded = run->Started();
    ASSERT_EQ(sounded.size(), 4u);
    EXPECT_EQ(sounded[0].path, "a");
    for (std::size_t i = 1; i < sounded.size(); ++i) {
        EXPECT_EQ(sounded[i].path, "b") << i;
        EXPECT_EQ(sounded[i].startFrame, FrameAtMs(1500 + 500 * static_cast<double>(i))) << i;
    }
    QString marks;
    for (const BeatScheduler::Beat& beat : heard)
        marks += QString::number(beat.mark.number);
    EXPECT_EQ(marks, "1234") << "each beat counted once, in order";
}

// A new interval: the pendulum swings on from where it is, the next beat that can still move
// comes at the new interval, a rendered one stays, and no beat is lost or doubled.
TEST_F(BeatSchedulerTest, ANewIntervalBendsTheRunWhereItIs) {
    struct Case {
        double latency;   // how far the stream is rendered ahead of what is heard
        qint64 thirdBeat; // frame of beat 3
    };
    // At 2250 ms the pendulum is half way to beat 3; at the new interval of 400 ms it has
    // 200 ms to go. Rendered past 2500, beat 3 stays and the new pace starts there.
    const Case cases[] = {{0, FrameAtMs(2450)}, {260, FrameAtMs(2500)}};
    for (const Case& c : cases) {
        const auto run = std::make_shared<OfflineDevice>(Rate, 0, 1);
        Use(*run, c.latency);
        scheduler.Start(run, 1000, 500);
        Run(1000, 2250);
        Frame(2250);
        const double before = scheduler.Swing(2250);
        EXPECT_DOUBLE_EQ(before, 2.5);
        scheduler.SetInterval(400, 2250);
        EXPECT_DOUBLE_EQ(scheduler.Swing(2250), before) << "no jump";
        Run(2250, 5000);
        const std::vector<StartedVoice>& sounded = run->Started();
        ASSERT_GE(sounded.size(), 6u) << c.latency;
        EXPECT_EQ(sounded[1].startFrame, FrameAtMs(2000));
        EXPECT_EQ(sounded[2].startFrame, c.thirdBeat) << c.latency;
        for (std::size_t i = 3; i < sounded.size(); ++i)
            EXPECT_EQ(sounded[i].startFrame - sounded[i - 1].startFrame, FrameAtMs(400))
                << c.latency << " " << i;
        scheduler.Stop();
    }
}

// STOP takes back, in one request, every beat whose frame has not been rendered; rendered ones
// sound on.
TEST_F(BeatSchedulerTest, StopTakesBackTheBeatsNotYetRendered) {
    const auto run = std::make_shared<OfflineDevice>(Rate, 0, 480);
    Use(*run, 300);
    scheduler.Start(run, 1000, 400);
    Run(1000, 1600); // rendered to 1900: beats at 1400 and 1800 are on their way
    Mixer& mixer = run->Voices();
    const std::size_t room = mixer.Room();
    scheduler.Stop();
    EXPECT_FALSE(scheduler.Running());
    EXPECT_EQ(room - mixer.Room(), 1u) << "one request";
    for (double now = 1600; now < 6000; now += FramePeriod)
        run->Pull(now);
    ASSERT_EQ(run->Started().size(), 2u);
    EXPECT_EQ(run->Started()[1].startFrame, FrameAtMs(1800));
}

// The first beat comes one interval after START where the output's latency allows that, else
// on the earliest frame still to be rendered (20 ms past the frames taken up), the pendulum
// upright until its swing leads there. Every later beat follows at the interval, none shares
// a frame with another or is cut.
TEST_F(BeatSchedulerTest, TheFirstBeatAtAnyLatency) {
    struct Case {
        double latency;
        double tempo;
        double firstAfter; // milliseconds from START to the first beat
    };
    const Case cases[] = {
        {50, 22, 60000.0 / 22},  {50, 120, 500},  {50, 275, 60000.0 / 275},
        {250, 22, 60000.0 / 22}, {250, 120, 500}, {250, 275, 270},
        {450, 22, 60000.0 / 22}, {450, 120, 500}, {450, 275, 470},
    };
    for (const Case& c : cases) {
        const auto run = std::make_shared<OfflineDevice>(Rate, 0, 480);
        Use(*run, c.latency);
        const double interval = 60000 / c.tempo;
        const double start = 1000;
        run->Pull(start);
        scheduler.Start(run, start, interval);
        const double end = start + c.firstAfter + 5 * interval + 100;
        std::vector<std::pair<double, double>> swings;
        for (double now = start; now < end; now += FramePeriod) {
            Frame(now);
            swings.emplace_back(now, scheduler.Swing(now));
        }
        const std::vector<StartedVoice>& sounded = run->Started();
        ASSERT_GE(sounded.size(), 6u) << c.latency << " ms at " << c.tempo;
        const double first = run->MomentOf(static_cast<double>(sounded[0].startFrame));
        EXPECT_NEAR(first - start, c.firstAfter, 0.05) << c.latency << " ms at " << c.tempo;
        for (std::size_t i = 1; i < sounded.size(); ++i)
            EXPECT_NEAR(static_cast<double>(sounded[i].startFrame - sounded[0].startFrame),
                        static_cast<double>(i) * interval * Rate / 1000, 1)
                << c.latency << " ms at " << c.tempo << ", beat " << i + 1;
        // The pendulum waits upright, then swings in step: upright again on every beat.
        const double swingBegins = first - interval;
        for (const auto& [now, swing] : swings) {
            // Within half a frame: the first beat is rounded to its frame.
            if (now <= swingBegins)
                EXPECT_NEAR(swing, 0, 1e-9) << c.latency << " ms at " << c.tempo << ", " << now;
            else
                EXPECT_NEAR(swing, (now - swingBegins) / interval, 1e-4) << c.latency << " ms at " << c.tempo;
        }
        EXPECT_NEAR(heard.front().interval, interval, 0.03) << "counted from where the swing began";
        heard.clear();
        scheduler.Stop();
    }
}

// A sink that stops taking frames (suspended) holds up the run: beats count as heard only once
// rendered, deciding pauses, and when the sink takes frames again the run goes on where it
// stood, with no backlog. STOP meanwhile takes back everything that had not sounded.
TEST_F(BeatSchedulerTest, ASinkThatStopsTakingFramesHoldsTheRun) {
    for (const bool stopMeanwhile : {false, true}) {
        const auto run = std::make_shared<OfflineDevice>(Rate, 0, 480);
        Use(*run, 160);
        scheduler.Start(run, 1000, 500);
        Run(1000, 3200);
        run->Suspend();
        const qint64 held = run->Rendered();
        const int decidedBefore = decided;
        const std::size_t heardBefore = heard.size();
        Run(3200, 8200);
        if (stopMeanwhile)
            scheduler.Stop();
        EXPECT_LE(decided - decidedBefore, 3) << "deciding pauses: no more than a second beyond the rendered";
        for (std::size_t i = heardBefore; i < heard.size(); ++i)
            EXPECT_LT(heard[i].frame, held);
        run->Resume();
        Run(8200, 11000);
        const std::vector<StartedVoice>& sounded = run->Started();
        if (stopMeanwhile) {
            ASSERT_FALSE(sounded.empty());
            EXPECT_LT(sounded.back().startFrame, held) << "nothing sounds after the sink resumed";
        } else {
            ASSERT_GE(sounded.size(), 10u);
            for (std::size_t i = 1; i < sounded.size(); ++i)
                EXPECT_EQ(sounded[i].startFrame - sounded[i - 1].startFrame, FrameAtMs(500))
                    << "beat " << i + 1;
            for (std::size_t i = 0; i < heard.size(); ++i) {
                EXPECT_EQ(heard[i].number, static_cast<qint64>(i + 1));
                EXPECT_NEAR(heard[i].interval, 500, 1e-6)
                    << "no false interval across the pause, beat " << i + 1;
            }
            scheduler.Stop();
        }
        heard.clear();
    }
}

// The program, or the sound server alone, stalls longer than the stream's buffer lasts (160 ms
// here): the stream plays silence meanwhile and goes on, and is pulled again late. The beats
// whose moment passed meanwhile are left out whole, every other one sounds on the run's grid,
// none twice, and the pendulum is where the grid says on the first frame after. A stall the
// buffer covers leaves every beat in place. While the server stands still the window goes on,
// and the beat due just after the stall, which the first pull renders at once, sounds too,
// however long the stall was.
TEST_F(BeatSchedulerTest, AStreamThatRanDryKeepsTheGrid) {
    const qint64 first = FrameAtMs(1500);
    const qint64 beat = FrameAtMs(500);
    struct Case {
        double stall;    // milliseconds without a pull, from 3221 ms
        bool serverOnly; // the window goes on meanwhile
        qint64 skipped;
    };
    // Heard up to 3381 ms when the stall begins; the fourth case runs dry by one block. The
    // server's long stalls end 79 ms before a beat.
    const Case cases[] = {{400, false, 1}, {1500, false, 3}, {100, false, 0}, {160 + 10, false, 0},
                          {400, true, 1},  {2200, true, 4},  {5200, true, 10}};
    for (const Case& c : cases) {
        const auto run = std::make_shared<OfflineDevice>(Rate, 0, 480);
        Use(*run, 160);
        scheduler.Start(run, 1000, 500);
        Run(1000, 3230);
        const qint64 dryFrom = run->Rendered();
        const double back = latest + c.stall;
        if (c.serverOnly) {
            for (double now = latest + FramePeriod; now < back; now += FramePeriod)
                Window(now);
        }
        Frame(back);
        const qint64 resumed = std::max(dryFrom, static_cast<qint64>(std::ceil(run->FrameAt(back))));
        const double grid = 1 + (run->FrameAt(back) - static_cast<double>(first)) / static_cast<double>(beat);
        EXPECT_NEAR(scheduler.Swing(back), grid, 1.0 / static_cast<double>(beat)) << "stall " << c.stall;
        Run(back + FramePeriod, back + 3000);
        scheduler.Stop();

        std::vector<qint64> expected;
        for (qint64 frame = first; frame < run->Rendered(); frame += beat) {
            if (frame < dryFrom || frame >= resumed)
                expected.push_back(frame);
        }
        std::vector<qint64> sounded;
        for (const StartedVoice& voice : run->Started())
            sounded.push_back(voice.startFrame);
        EXPECT_EQ(sounded, expected) << "stall " << c.stall << (c.serverOnly ? " of the server" : "");
        EXPECT_EQ((run->Rendered() - first + beat - 1) / beat - static_cast<qint64>(sounded.size()),
                  c.skipped)
            << "stall " << c.stall;
        for (std::size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].number, static_cast<qint64>(i + 1)) << "the bar counts on through the stall";
            EXPECT_EQ(heard[i].frame, first + beat * static_cast<qint64>(i));
        }
        heard.clear();
    }
}

// After the stream ran dry, a change of the tempo works as at any other time: the beats out of
// reach keep their sound on the old grid, the others are taken back and sound the new way, at
// the new pace from where the swing was at the change.
TEST_F(BeatSchedulerTest, ATakeBackAndATempoChangeAfterTheStreamRanDry) {
    const auto run = std::make_shared<OfflineDevice>(Rate, 0, 480);
    Use(*run, 160);
    scheduler.Start(run, 1000, 500);
    Run(1000, 3230);
    Run(latest + 400, latest + 500);
    const double change = latest;
    // The beats the new pace moves are decided again, and sound the new way.
    setting = "b";
    scheduler.SetInterval(400, change);
    Run(change + FramePeriod, change + 3000);
    const std::vector<StartedVoice>& sounded = run->Started();
    // The swing bends at the change, on its way to the next beat of the old grid, to 400 ms a
    // beat.
    const double due = 1500 + 500 * std::ceil((change - 1500) / 500);
    const double next = change + (due - change) * 400 / 500;
    std::size_t i = 0;
    for (; i < sounded.size() && sounded[i].path == "a"; ++i) {
        EXPECT_EQ((sounded[i].startFrame - FrameAtMs(1500)) % FrameAtMs(500), 0) << i;
        EXPECT_LT(run->MomentOf(static_cast<double>(sounded[i].startFrame)), change + 200) << i;
    }
    ASSERT_LT(i, sounded.size());
    EXPECT_NEAR(run->MomentOf(static_cast<double>(sounded[i].startFrame)), next, 1000.0 / Rate);
    for (++i; i < sounded.size(); ++i) {
        EXPECT_EQ(sounded[i].path, "b") << i;
        EXPECT_NEAR(static_cast<double>(sounded[i].startFrame - sounded[i - 1].startFrame),
                    static_cast<double>(FrameAtMs(400)), 1)
            << i;
    }
}

// A change of the sound reaches every beat at least one request block plus the output's
// latency ahead of the speaker: made one block more than that before a beat, the beat sounds
// the new way.
TEST_F(BeatSchedulerTest, AChangeReachesABeatOneBlockBeyondTheLatency) {
    constexpr double Block = 40;
    for (const double latency : {60.0, 160.0, 300.0}) {
        const auto run = std::make_shared<OfflineDevice>(Rate, 0, static_cast<int>(FrameAtMs(Block)));
        Use(*run, latency);
        setting = "a";
        scheduler.Start(run, 1000, 500);
        const double beat = 3000;
        const double change = beat - (latency + 2 * Block);
        Run(1000, change);
        Frame(change);
        setting = "b";
        scheduler.DecideAgain(change);
        Run(change + FramePeriod, beat + 700);
        scheduler.Stop();
        bool found = false;
        for (const StartedVoice& voice : run->Started()) {
            if (voice.startFrame != FrameAtMs(beat))
                continue;
            found = true;
            EXPECT_EQ(voice.path, "b") << "latency " << latency;
        }
        EXPECT_TRUE(found) << "latency " << latency;
    }
}

// A stream started again after a rest knows nothing of its timing until its first report: the
// first beat waits for it and is placed by it, one interval after START.
TEST_F(BeatSchedulerTest, TheFirstBeatWaitsForTheStreamsTiming) {
    const auto run = std::make_shared<OfflineDevice>(Rate, 0, 480);
    Use(*run, 100);
    run->Cork();
    scheduler.Start(run, 5000, 500);
    EXPECT_FALSE(run->Known());
    const std::size_t room = run->Voices().Room();
    for (double now = 5000; now < 5040; now += FramePeriod) {
        scheduler.DecideAhead(now);
        EXPECT_EQ(scheduler.Swing(now), 0);
    }
    EXPECT_EQ(run->Voices().Room(), room) << "nothing decided before the first report";
    Run(5040, 6200);
    ASSERT_EQ(run->Started().size(), 2u);
    EXPECT_NEAR(run->MomentOf(static_cast<double>(run->Started()[0].startFrame)), 5500, 0.05);
    EXPECT_NEAR(scheduler.Swing(5750), 1.5, 1e-6);
}

// The audio thread takes up the block of a beat while the window decides that beat again: the
// beat sounds once, as first decided, also when it is decided again later on.
TEST_F(BeatSchedulerTest, ATakeBackThatLandsWhileItsBlockIsRenderedKeepsTheBeat) {
    const auto run = std::make_shared<OfflineDevice>(Rate, 0, 480);
    Use(*run, 100);
    scheduler.Start(run, 1000, 500);
    Run(1000, 1380); // rendered to 1480; beat 1 at 1500 is still open
    setting = "b";
    onRewind = [&] { run->Pull(1420); };
    scheduler.DecideAgain(1380);
    setting = "c";
    Run(1380, 1420);
    scheduler.DecideAgain(1420);
    scheduler.SetInterval(400, 1430);
    Run(1430, 4000);
    const std::vector<StartedVoice>& sounded = run->Started();
    ASSERT_GE(sounded.size(), 5u);
    EXPECT_EQ(sounded[0].path, "a") << "its block was rendered before the take-back came";
    EXPECT_EQ(sounded[0].startFrame, FrameAtMs(1500));
    for (std::size_t i = 1; i < sounded.size(); ++i) {
        EXPECT_EQ(sounded[i].path, "c") << i;
        EXPECT_GE(sounded[i].startFrame - sounded[i - 1].startFrame, FrameAtMs(400)) << "no beat doubled";
    }
}

// With the mixer's queue full the beats stay as they were; deciding again waits for room and is
// carried out once per audio block, however often it is asked for.
TEST_F(BeatSchedulerTest, DecidingAgainWaitsForRoomAndForTheNextBlock) {
    const auto run = std::make_shared<OfflineDevice>(Rate, 0, 480);
    Use(*run, 100);
    scheduler.Start(run, 1000, 500);
    Run(1000, 1200);
    Mixer& mixer = run->Voices();
    while (mixer.Room() > 20)
        mixer.SetLevels(group, 0, 0);
    setting = "b";
    scheduler.DecideAgain(1200);
    EXPECT_EQ(mixer.Room(), 20u) << "nothing taken back while the queue is full";
    EXPECT_EQ(mixer.Refused(), 0u);
    Frame(1210); // the audio thread empties the queue; the beats are decided again
    const std::size_t room = mixer.Room();
    for (int i = 0; i < 50; ++i)
        scheduler.DecideAgain(1210);
    EXPECT_EQ(mixer.Room(), room) << "at most once per audio block";
    Run(1220, 3850);
    const std::vector<StartedVoice>& sounded = run->Started();
    ASSERT_EQ(sounded.size(), 5u);
    for (std::size_t i = 0; i < sounded.size(); ++i) {
        EXPECT_EQ(sounded[i].path, "b") << i;
        EXPECT_EQ(sounded[i].startFrame, FrameAtMs(1500 + 500 * static_cast<double>(i))) << i;
    }
}

// A held key changes the tempo every 30 ms, faster than the beats come: the pendulum swings on
// without a jump, never back and never faster than the newest pace allows, and every interval
// heard lies between the old one and the new, whether the next beat can still move (no
// latency) or has already been rendered (a long latency).
TEST_F(BeatSchedulerTest, QuickTempoChangesBendTheRunWithoutAJump) {
    struct Case {
        double latency;
        int changes;
    };
    const Case cases[] = {{0, 2}, {0, 10}, {260, 2}, {260, 10}};
    // A screen of 100 frames a second, so that a change comes on every third frame.
    constexpr double Step = 10;
    constexpr double ChangeEvery = 30;
    constexpr double OldInterval = 500;
    // Half a frame of rounding either way.
    constexpr double Rounding = 1000.0 / Rate;
    for (const Case& c : cases) {
        const auto run = std::make_shared<OfflineDevice>(Rate, 0, 480);
        Use(*run, c.latency);
        scheduler.Start(run, 1000, OldInterval);
        // Half way to beat 3, at 2500, which the long latency has rendered by then.
        for (double now = 1000; now < 2250; now += Step)
            Frame(now);
        const double newInterval = 60000.0 / (120 + 10 * c.changes);
        double swing = scheduler.Swing(2250 - Step);
        int changed = 0;
        for (double now = 2250; now < 7000; now += Step) {
            if (changed < c.changes && now >= 2250 + ChangeEvery * changed) {
                ++changed;
                scheduler.SetInterval(60000.0 / (120 + 10 * changed), now);
            }
            Frame(now);
            const double next = scheduler.Swing(now);
            EXPECT_GE(next, swing - 1e-9) << c.latency << " ms, " << c.changes << " changes: back at " << now;
            EXPECT_LE(next - swing, Step / newInterval + 1e-9)
                << c.latency << " ms, " << c.changes << " changes: a jump at " << now;
            swing = next;
        }
        ASSERT_GE(heard.size(), 12u) << c.latency << " ms, " << c.changes << " changes";
        for (const BeatScheduler::Beat& beat : heard) {
            EXPECT_GE(beat.interval, newInterval - Rounding)
                << c.latency << " ms, " << c.changes << ", beat " << beat.number;
            EXPECT_LE(beat.interval, OldInterval + Rounding)
                << c.latency << " ms, " << c.changes << ", beat " << beat.number;
        }
        EXPECT_NEAR(heard.back().interval, newInterval, Rounding) << "the new pace in the end";
        const std::vector<StartedVoice>& sounded = run->Started();
        ASSERT_GE(sounded.size(), heard.size());
        for (std::size_t i = 0; i < heard.size(); ++i)
            EXPECT_EQ(sounded[i].startFrame, heard[i].frame) << "each beat sounds once, where it is heard";
        heard.clear();
        scheduler.Stop();
    }
}

// The program's output may replace or close its device while a run plays on it: the run holds
// the device, rendering on, until it has ended and taken its beats back, and lets it go then.
TEST_F(BeatSchedulerTest, TheRunHoldsItsDeviceUntilItEnds) {
    auto run = std::make_shared<OfflineDevice>(Rate, 0, 480);
    Use(*run, 300);
    const std::weak_ptr<OfflineDevice> held = run;
    scheduler.Start(run, 1000, 500);
    run.reset();
    Run(1000, 2800);
    ASSERT_FALSE(held.expired()) << "a running run holds its device";
    EXPECT_EQ(held.lock()->Started().size(), 4u) << "beats up to 3000 rendered";
    EXPECT_EQ(heard.size(), 3u) << "beats up to 2500 heard";
    scheduler.Stop();
    EXPECT_TRUE(held.expired()) << "let go once the run has ended";
    target = device.get();
}
