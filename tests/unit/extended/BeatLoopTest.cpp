#include "Program.h"
#include "SontevaFixture.h"
#include "Sounded.h"
#include "audio/Mixer.h"

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>

namespace {
// The beat interval of the weight at its start place, tempo 120.
constexpr double Interval = 500;

// The sounds of each beat, keyed by beat number from 1, as file names in the sound folder.
using Beats = std::map<int, QStringList>;
} // namespace

class BeatLoop : public SontevaFixture {
protected:
    Beats SoundsByBeat(double firstMoment, double interval) {
        Beats beats;
        for (const StartedVoice& voice : Sounded()) {
            if (voice.moment < firstMoment - interval / 2)
                continue; // an earlier run's
            const int beat = static_cast<int>(std::lround((voice.moment - firstMoment) / interval)) + 1;
            beats[beat].append(Relative(voice.path));
        }
        return beats;
    }
};

TEST_F(BeatLoop, BeatsFallEveryIntervalToTheFrameFromOneIntervalAfterStart) {
    const double start = clock.Now();
    RunFor(5300);
    const std::vector<StartedVoice> sounded = Sounded();
    ASSERT_EQ(sounded.size(), 10u);
    // The first beat is the pendulum's first return, one interval after START; every beat is
    // heard on its own frame, 22050 frames (500 ms at 44.1 kHz) after the one before.
    const qint64 startFrame = std::llround(device->FrameAt(start));
    for (size_t i = 0; i < sounded.size(); ++i) {
        EXPECT_EQ(sounded[i].startFrame, startFrame + 22050 * static_cast<qint64>(i + 1)) << i;
        EXPECT_DOUBLE_EQ(sounded[i].moment, start + Interval * static_cast<double>(i + 1)) << i;
        EXPECT_EQ(Relative(sounded[i].path), "Klack.wav");
        EXPECT_EQ(sounded[i].volume, 60 * 85 - 6000);
        EXPECT_EQ(sounded[i].pan, 0);
    }
}

// The window thread may be kept from running (a busy machine, a slow repaint, a dragged
// window); the beats were sent ahead and still sound on their frames, none lost or doubled.
TEST_F(BeatLoop, AStalledWindowMovesNoBeat) {
    const double start = clock.Now();
    bool stalled = false;
    clock.OnWake = [&](double now) {
        // The stream plays on meanwhile, 120 ms ahead of what is heard.
        device->RenderUntil(now + 120);
        if (!stalled && now >= start + 1100) {
            stalled = true;
            clock.Advance(500);
            device->RenderUntil(clock.Now() + 120);
        }
        if (now >= start + 4200)
            PressStartStop();
    };
    PressStartStop();
    ASSERT_TRUE(stalled);
    const std::vector<StartedVoice> sounded = Sounded();
    ASSERT_EQ(sounded.size(), 8u);
    const qint64 startFrame = std::llround(device->FrameAt(start));
    for (size_t i = 0; i < sounded.size(); ++i)
        EXPECT_EQ(sounded[i].startFrame, startFrame + 22050 * static_cast<qint64>(i + 1)) << i;
}

// What a beat sounds like is decided ahead, and decided again when the bar changes: a cell
// switched on 250 ms before a beat is heard on that beat, even with the stream rendered
// 120 ms ahead.
TEST_F(BeatLoop, ACellChangedBeforeABeatSoundsOnThatBeat) {
    form->chkAccent->setChecked(true);
    const double start = clock.Now();
    const double third = start + 3 * Interval;
    bool clicked = false;
    clock.OnWake = [&](double now) {
        device->RenderUntil(now + 120);
        if (!clicked && now >= third - 250) {
            clicked = true;
            QTest::mouseClick(form->imgBeat[2], Qt::LeftButton);
        }
        if (now >= start + 3.5 * Interval)
            PressStartStop();
    };
    PressStartStop();
    const Beats beats = SoundsByBeat(start + Interval, Interval);
    EXPECT_EQ(beats.at(2), QStringList({"Klack.wav"}));
    EXPECT_EQ(beats.at(3), QStringList({"Klack.wav", "Bassdrum.wav", "Snare.wav"}));
}

TEST_F(BeatLoop, DisplayShowsZeroBeforeTheFirstBeatAndTheMeasuredTempoAfter) {
    const double start = clock.Now();
    QString before[2], after[2];
    clock.OnWake = [&](double now) {
        if (now >= start + 200 && before[0].isEmpty()) {
            before[0] = form->lblBPM->text();
            before[1] = form->lblTempo->text() + "|";
        }
        if (now >= start + 700 && after[0].isEmpty()) {
            after[0] = form->lblBPM->text();
            after[1] = form->lblTempo->text();
            PressStartStop();
        }
    };
    PressStartStop();
    EXPECT_EQ(before[0], "0");
    EXPECT_EQ(before[1], "|") << "no tempo word before the first beat";
    EXPECT_EQ(after[0], "120");
    EXPECT_EQ(after[1], "Allegro");
    // After STOP the display keeps the last measured tempo.
    EXPECT_EQ(form->lblBPM->text(), "120");
}

TEST_F(BeatLoop, WhileRunningTheButtonsAndTapAreAsTheyShouldBe) {
    bool checked = false;
    clock.OnWake = [&](double now) {
        if (checked || now < clock.Now())
            return;
        checked = true;
        EXPECT_EQ(form->Check1->text(), "S T O P");
        EXPECT_FALSE(form->Tap->isEnabled());
        EXPECT_FALSE(form->PicSlider->isVisible());
        EXPECT_EQ(form->Stopped, FlagFalse);
        PressStartStop();
    };
    PressStartStop();
    EXPECT_TRUE(checked);
    EXPECT_EQ(form->Check1->text(), "S T A R T");
    EXPECT_TRUE(form->Tap->isEnabled());
    EXPECT_TRUE(form->PicSlider->isVisible());
}

TEST_F(BeatLoop, StopBringsTheWeightBackToItsExactSetting) {
    for (double runFor : {130.0, 377.0, 611.5, 1250.25}) {
        RunFor(runFor);
        EXPECT_DOUBLE_EQ(form->SliderTop, 131) << runFor;
        EXPECT_DOUBLE_EQ(form->SliderLeft, 138) << runFor;
        EXPECT_DOUBLE_EQ(form->PendEndX, 154) << runFor;
        EXPECT_DOUBLE_EQ(form->PendEndY, 20) << runFor;
        EXPECT_EQ(form->PicSlider->pos(), QPoint(138, 131)) << runFor;
        EXPECT_EQ(form->lblBeat->text(), "1") << "after STOP the count stands at 1";
        EXPECT_EQ(form->shpBeat->x(), form->imgBeat[0]->x());
    }
}

TEST_F(BeatLoop, TheSwingLeavesThePictureCleanWhenItStops) {
    const QImage rest = form->PicMet->hDC()->copy();
    RunFor(777);
    EXPECT_EQ(*form->PicMet->hDC(), rest);
}

TEST_F(BeatLoop, DefaultPatternCountsOneToFourAndAccentsOnlyWhenTicked) {
    std::vector<std::pair<QString, QColor>> shown;
    QString last;
    auto record = [&](double) {
        if (form->lblBeat->text() != last || shown.empty()) {
            last = form->lblBeat->text();
            shown.emplace_back(last, form->picBeat->BackColor());
        }
    };
    form->chkAccent->setChecked(true);
    clock.OnWake = [&](double now) {
        record(now);
        if (now > 1000 + 5 * Interval + 100)
            PressStartStop();
    };
    const double start = clock.Now();
    PressStartStop();
    // lblBeat shows 1 from START on, then the beats 1, 2, 3, 4, 1.
    QStringList numbers;
    for (const auto& [number, colour] : shown)
        numbers << number;
    EXPECT_EQ(numbers.join(','), "1,2,3,4,1");
    const Beats beats = SoundsByBeat(start + Interval, Interval);
    EXPECT_EQ(beats.at(1), QStringList({"Klack.wav", "Bassdrum.wav"}));
    EXPECT_EQ(beats.at(2), QStringList({"Klack.wav"}));
    EXPECT_EQ(beats.at(3), QStringList({"Klack.wav", "Snare.wav"}));
    EXPECT_EQ(beats.at(4), QStringList({"Klack.wav"}));
    EXPECT_EQ(beats.at(5), QStringList({"Klack.wav", "Bassdrum.wav"}));
}

TEST_F(BeatLoop, WhatSoundsOnEachBeatForEachPresetAndPattern) {
    struct Case {
        const char* preset;
        int beats;
        std::vector<int> extraRow1; // cells clicked after the preset, 0-based
        std::vector<int> extraRow2;
        const char* combo1; // nullptr: as the preset left it
        std::map<int, QStringList> expected;
    };
    const QString e = "Count/Englisch/";
    const Case cases[] = {
        {"Normal", 4, {}, {}, nullptr, {{1, {"Klack.wav"}}, {2, {"Klack.wav"}}, {3, {"Klack.wav"}}}},
        {"Kick",
         4,
         {},
         {},
         nullptr,
         {{1, {"HiHat.wav", "Bassdrum.wav"}},
          {2, {"HiHat.wav"}},
          {3, {"HiHat.wav"}},
          {5, {"HiHat.wav", "Bassdrum.wav"}}}},
        {"Rhythmus",
         8,
         {},
         {},
         nullptr,
         {{1, {"HiHat.wav", "Bassdrum.wav"}},
          {2, {"HiHat.wav"}},
          {3, {"HiHat.wav", "Snare.wav"}},
          {5, {"HiHat.wav", "Bassdrum.wav"}},
          {7, {"HiHat.wav", "Snare.wav"}},
          {8, {"HiHat.wav"}}}},
        {"Englisch",
         4,
         {},
         {1},
         nullptr,
         {{1, {e + "1.wav"}},
          {2, {e + "2a.wav"}},
          {3, {e + "3.wav"}},
          {4, {e + "4.wav"}},
          {5, {e + "1.wav"}}}},
        // An empty click sound gives silent beats, while the accents go on.
        {"Rhythmus", 4, {}, {}, "", {{1, {"Bassdrum.wav"}}, {3, {"Snare.wav"}}, {5, {"Bassdrum.wav"}}}},
    };
    for (const Case& c : cases) {
        form->cboPresets->setCurrentText(QString::fromLatin1(c.preset));
        emit form->cboPresets->activated(form->cboPresets->currentIndex());
        form->Fader2->setValue(c.beats - 1);
        emit form->Fader2->Scrolling();
        for (int i : c.extraRow1)
            QTest::mouseClick(form->imgBeat[i], Qt::LeftButton);
        for (int i : c.extraRow2)
            QTest::mouseClick(form->imgSnare[i], Qt::LeftButton);
        if (c.combo1)
            form->Combo1->setEditText(QString::fromLatin1(c.combo1));
        const double start = clock.Now();
        RunFor(8.5 * Interval);
        const Beats beats = SoundsByBeat(start + Interval, Interval);
        for (const auto& [beat, files] : c.expected)
            EXPECT_EQ(beats.count(beat) ? beats.at(beat) : QStringList(), files)
                << c.preset << " beat " << beat;
    }
}

TEST_F(BeatLoop, ShorteningTheBarBehindTheCountPlaysThatBeatOnceThenStartsAgain) {
    form->Fader2->setValue(7);
    emit form->Fader2->Scrolling();
    QStringList numbers;
    bool shortened = false;
    clock.OnWake = [&](double) {
        if (numbers.isEmpty() || numbers.last() != form->lblBeat->text())
            numbers << form->lblBeat->text();
        if (!shortened && form->lblBeat->text() == "6") {
            shortened = true;
            form->Fader2->setValue(3);
            emit form->Fader2->Scrolling();
        }
        if (numbers.size() == 10)
            PressStartStop();
    };
    PressStartStop();
    EXPECT_EQ(numbers.join(','), "1,2,3,4,5,6,7,1,2,3");
}

TEST_F(BeatLoop, StartPressedAgainInTheSamePassAsStopStartsAFreshRun) {
    bool restarted = false;
    bool stoppedAgain = false;
    double secondStart = 0;
    clock.OnWake = [&](double now) {
        if (!restarted && now >= 1300) {
            restarted = true;
            PressStartStop(); // STOP
            secondStart = clock.Now();
            PressStartStop(); // START again, in the same pass of events
        } else if (restarted && !stoppedAgain && now > 3000) {
            stoppedAgain = true;
            PressStartStop(); // STOP the second run
        }
    };
    PressStartStop();
    EXPECT_TRUE(restarted);
    EXPECT_EQ(form->Stopped, FlagTrue);
    EXPECT_EQ(form->Check1->text(), "S T A R T");
    EXPECT_DOUBLE_EQ(form->SliderTop, 131);
    // The second run starts afresh: its beats fall one interval after its own START and on.
    const std::vector<StartedVoice> sounded = Sounded();
    ASSERT_EQ(sounded.size(), 3u);
    for (size_t i = 0; i < sounded.size(); ++i)
        EXPECT_NEAR(sounded[i].moment, secondStart + (i + 1) * Interval, 0.01) << i;
}

TEST_F(BeatLoop, ClosingTheWindowWhileRunningEndsTheProgramAndTheLoop) {
    clock.OnWake = [&](double now) {
        if (now > 1200 && !ProgramEnded())
            form->close();
    };
    PressStartStop();
    EXPECT_TRUE(ProgramEnded());
    EXPECT_EQ(form->Stopped, FlagTrue);
}

TEST_F(BeatLoop, ThePendulumIsUprightWhenItsBeatIsHeard) {
    const double start = clock.Now();
    const double firstBeat = start + Interval;
    std::vector<std::pair<double, double>> endX; // clock time, pendulum's free end
    clock.OnWake = [&](double now) {
        endX.emplace_back(now, form->PendEndX);
        if (now > firstBeat + 200)
            PressStartStop();
    };
    PressStartStop();
    auto shownAt = [&](double moment) {
        auto nearest = std::min_element(endX.begin(), endX.end(), [&](const auto& a, const auto& b) {
            return std::fabs(a.first - moment) < std::fabs(b.first - moment);
        });
        return nearest->second;
    };
    // Within a frame of the screen (under 1 px per ms near the vertical at this tempo).
    EXPECT_NEAR(shownAt(firstBeat), 154, 20) << "at the vertical as the beat is heard";
    EXPECT_GT(std::fabs(shownAt(start + 100) - 154), 20) << "swinging out from START on";
    EXPECT_GT(std::fabs(shownAt(start + Interval / 2) - 154), 140) << "full swing half way";
}

// Each frame shows the sound as it stands when the frame is drawn: a beat's number, marker,
// panel colour and measured tempo appear in the first frame drawn at or after the moment it is
// heard, and the pendulum passes the vertical in that same frame.
TEST_F(BeatLoop, ABeatShowsInTheFirstFrameAfterItIsHeard) {
    struct Shown {
        double now;
        QString number;
        int markerX;
        QColor panel;
        QString tempo;
        double side; // the pendulum's free end left (-) or right (+) of the pivot
    };
    form->chkAccent->setChecked(true); // beat 1 is accented
    const double start = clock.Now();
    std::vector<Shown> frames;
    clock.OnWake = [&](double now) {
        frames.push_back({now, form->lblBeat->text(), form->shpBeat->x(), form->picBeat->BackColor(),
                          form->lblBPM->text(), form->PendEndX - form->PivotX});
        if (now > start + 4.2 * Interval)
            PressStartStop();
    };
    PressStartStop();
    ASSERT_GT(frames.size(), 100u);
    for (int beat = 1; beat <= 4; ++beat) {
        SCOPED_TRACE(beat);
        const double heard = start + beat * Interval;
        const auto first =
            std::find_if(frames.begin(), frames.end(), [&](const Shown& f) { return f.now >= heard; });
        ASSERT_NE(first, frames.begin());
        ASSERT_NE(first, frames.end());
        const Shown& before = *(first - 1);
        EXPECT_EQ(first->number, QString::number(beat));
        EXPECT_EQ(first->markerX, form->imgBeat[beat - 1]->x());
        EXPECT_EQ(first->panel, beat == 1 ? QColor(192, 0, 0) : QColor(Qt::black));
        EXPECT_EQ(first->tempo, "120");
        // Not a frame earlier: before the first beat the tempo shows 0, and the number before
        // a later one is the beat before it.
        EXPECT_EQ(before.tempo, beat == 1 ? "0" : "120");
        EXPECT_EQ(before.number, QString::number(beat == 1 ? 1 : beat - 1));
        EXPECT_LT(first->side * before.side, 1e-6) << "the pendulum passes the vertical in that frame";
    }
}

// Nothing is drawn while the window is minimised, yet the beats go on being decided, sounded
// and shown, so that the window shows the right beat when it comes back.
TEST_F(BeatLoop, AMinimisedWindowDrawsNothingAndLosesNoBeat) {
    const double start = clock.Now();
    QImage whileHidden;
    bool hiddenChanged = false;
    clock.OnWake = [&](double now) {
        device->RenderUntil(now + 120);
        if (now >= start + 700 && now < start + 3600 && !form->isMinimized()) {
            form->showMinimized();
            whileHidden = form->PicMet->hDC()->copy();
        } else if (form->isMinimized()) {
            hiddenChanged = hiddenChanged || *form->PicMet->hDC() != whileHidden;
            if (now >= start + 3600)
                form->showNormal();
        }
        if (now >= start + 4.2 * Interval + 2000)
            PressStartStop();
    };
    PressStartStop();
    EXPECT_FALSE(hiddenChanged) << "drawn while minimised";
    const std::vector<StartedVoice> sounded = Sounded();
    ASSERT_EQ(sounded.size(), 8u) << "a beat every 500 ms for 4.1 s, none lost while minimised";
    const qint64 startFrame = std::llround(device->FrameAt(start));
    for (std::size_t i = 0; i < sounded.size(); ++i)
        EXPECT_EQ(sounded[i].startFrame, startFrame + 22050 * static_cast<qint64>(i + 1)) << i;
}

// A window deleted while it runs, closed or not, ends its run: the beats queued ahead are taken
// back and the sound device may rest.
TEST_F(BeatLoop, DeletingTheWindowWhileRunningEndsTheRun) {
    const double start = clock.Now();
    QTest::mousePress(form->Check1, Qt::LeftButton);
    ASSERT_EQ(form->Stopped, FlagFalse);
    clock.RunWhile([&] { return clock.Now() < start + 1200; });
    ASSERT_FALSE(device->Resting());
    form.reset();
    EXPECT_TRUE(device->Resting()) << "the sink may sleep";
    const std::vector<StartedVoice> sounded = Sounded();
    ASSERT_EQ(sounded.size(), 2u) << "only the beats heard before, at 1500 and 2000";
    EXPECT_DOUBLE_EQ(sounded.back().moment, start + 2 * Interval);
}

// Closing the window while running ends the event loop: the program returns from it rather
// than ending inside a handler.
TEST_F(BeatLoop, ClosingWhileRunningReturnsFromTheEventLoop) {
    QTest::mousePress(form->Check1, Qt::LeftButton);
    ASSERT_EQ(form->Stopped, FlagFalse);
    clock.RunNextWake();
    QTimer::singleShot(0, form.get(), [this] { form->close(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(form->Stopped, FlagTrue);
    // The run has ended: its frames draw nothing more.
    const QImage after = form->PicMet->hDC()->copy();
    for (int i = 0; i < 5; ++i)
        clock.RunNextWake();
    EXPECT_EQ(*form->PicMet->hDC(), after);
}

// A tempo button while running moves the weight as at rest: the pendulum swings on from where
// it is at the new pace, the beats follow from the next one that can still move, none is lost,
// and everything that shows the tempo agrees, also after STOP.
TEST_F(BeatLoop, ATempoButtonWhileRunningChangesTheBeat) {
    struct Case {
        double streamAhead; // milliseconds the stream is rendered ahead of what is heard
        int unchanged;      // beats still at the old interval after the press
    };
    for (const Case c : {Case{0, 0}, Case{300, 1}}) {
        const double start = clock.Now();
        const double press = start + 2.5 * Interval;
        bool pressed = false;
        double swingBefore = 0;
        double swingAfter = 0;
        clock.OnWake = [&](double now) {
            device->RenderUntil(now + c.streamAhead);
            if (!pressed && now >= press) {
                pressed = true;
                swingBefore = form->PendEndX;
                QTest::mouseClick(form->cmdTempo[3], Qt::LeftButton);
                EXPECT_EQ(form->Tempo, 130);
                EXPECT_EQ(form->lblBPM->text(), "130");
            }
            if (pressed && swingAfter == 0)
                swingAfter = form->PendEndX;
            if (now >= start + 6000)
                PressStartStop();
        };
        PressStartStop();
        const std::vector<qint64> frames = StartFramesAfter(Sounded(), start);
        ASSERT_GE(frames.size(), 10u) << c.streamAhead;
        EXPECT_EQ(frames[1] - frames[0], 22050) << c.streamAhead;
        // 461.538 ms at 44.1 kHz is 20353.85 frames.
        for (std::size_t i = 3 + static_cast<std::size_t>(c.unchanged); i < frames.size(); ++i)
            EXPECT_NEAR(static_cast<double>(frames[i] - frames[i - 1]), 20353.85, 1)
                << c.streamAhead << " " << i;
        for (std::size_t i = 1; i < frames.size(); ++i)
            EXPECT_GT(frames[i] - frames[i - 1], 20000) << "no beat doubled";
        EXPECT_LT(std::fabs(swingAfter - swingBefore), 15) << "the pendulum does not jump";
        EXPECT_EQ(form->Tempo, 130);
        EXPECT_EQ(form->lblBPM->text(), "130");
        EXPECT_EQ(form->Fader1->Value(), 129);
        EXPECT_DOUBLE_EQ(form->SliderTop, 142);
        EXPECT_DOUBLE_EQ(form->BeatInterval(), 60000.0 / 130);
        QTest::mouseClick(form->cmdTempo[2], Qt::LeftButton);
    }
}
