#include "SontevaFixture.h"

#include "audio/Mixer.h"

#include <QTest>

#include <cmath>
#include <map>

namespace {
constexpr double Pi = 3.14159265358979;

// The beat interval of the weight at `top`, in milliseconds.
double Interval(double top) { return Pi / (36 * top / 750000); }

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

TEST_F(BeatLoop, BeatsFallEveryIntervalFromOneIntervalAfterStart) {
    const double start = clock.Now();
    RunFor(5300);
    const std::vector<StartedVoice> sounded = Sounded();
    ASSERT_EQ(sounded.size(), 10u);
    const double interval = Interval(131);
    EXPECT_NEAR(interval, 499.617, 0.001);
    EXPECT_NEAR(sounded[0].moment - start, interval, 0.01) << "the first beat is the pendulum's first return";
    for (size_t i = 1; i < sounded.size(); ++i)
        EXPECT_NEAR(sounded[i].moment - sounded[i - 1].moment, interval, 0.001) << i;
    for (const StartedVoice& voice : sounded) {
        EXPECT_EQ(Relative(voice.path), "Klack.wav");
        EXPECT_EQ(voice.volume, 60 * 85 - 6000);
        EXPECT_EQ(voice.pan, 0);
    }
    // Each voice starts one fixed latency after its beat, to the sample.
    const qint64 latency = sounded[0].startFrame - device->FrameAt(sounded[0].moment);
    for (const StartedVoice& voice : sounded)
        EXPECT_EQ(voice.startFrame - device->FrameAt(voice.moment), latency);
}

TEST_F(BeatLoop, DisplayShowsZeroBeforeTheFirstBeatAndTheMeasuredTempoAfter) {
    const double start = clock.Now();
    QString before[2], after[2];
    clock.OnWait = [&](double now) {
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
    clock.OnWait = [&](double now) {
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
    clock.OnWait = [&](double now) {
        record(now);
        if (now > 1000 + 5 * Interval(131) + 100)
            PressStartStop();
    };
    const double start = clock.Now();
    PressStartStop();
    // lblBeat shows 1 from START on, then the beats 1, 2, 3, 4, 1.
    QStringList numbers;
    for (const auto& [number, colour] : shown)
        numbers << number;
    EXPECT_EQ(numbers.join(','), "1,2,3,4,1");
    const Beats beats = SoundsByBeat(start + Interval(131), Interval(131));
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
         {{1, {"HiHat.wav", "Bassdrum.wav"}}, {2, {"HiHat.wav"}}, {3, {"HiHat.wav"}}, {5, {"HiHat.wav", "Bassdrum.wav"}}}},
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
         {{1, {e + "1.wav"}}, {2, {e + "2a.wav"}}, {3, {e + "3.wav"}}, {4, {e + "4.wav"}}, {5, {e + "1.wav"}}}},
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
        RunFor(8.5 * Interval(131));
        const Beats beats = SoundsByBeat(start + Interval(131), Interval(131));
        for (const auto& [beat, files] : c.expected)
            EXPECT_EQ(beats.count(beat) ? beats.at(beat) : QStringList(), files) << c.preset << " beat " << beat;
    }
}

TEST_F(BeatLoop, ShorteningTheBarBehindTheCountPlaysThatBeatOnceThenStartsAgain) {
    form->Fader2->setValue(7);
    emit form->Fader2->Scrolling();
    QStringList numbers;
    bool shortened = false;
    clock.OnWait = [&](double) {
        if (numbers.isEmpty() || numbers.last() != form->lblBeat->text())
            numbers << form->lblBeat->text();
        if (!shortened && form->BarPos == 7) {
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

TEST_F(BeatLoop, StartPressedAgainInTheSamePassAsStopRunsANestedLoop) {
    int depth = 0;
    bool restarted = false;
    double innerStart = 0;
    clock.OnWait = [&](double now) {
        if (!restarted && now >= 1300) {
            restarted = true;
            PressStartStop(); // STOP
            ++depth;
            innerStart = clock.Now();
            PressStartStop(); // START again, before the outer loop sees the flag
            --depth;
        } else if (depth == 1 && now > 3000) {
            PressStartStop(); // STOP the inner loop
        }
    };
    PressStartStop();
    EXPECT_TRUE(restarted);
    EXPECT_EQ(form->Stopped, FlagTrue);
    EXPECT_EQ(form->Check1->text(), "S T A R T");
    EXPECT_DOUBLE_EQ(form->SliderTop, 131);
    // The inner run starts afresh: its beats fall one interval after its own START and on.
    const std::vector<StartedVoice> sounded = Sounded();
    ASSERT_EQ(sounded.size(), 3u);
    for (size_t i = 0; i < sounded.size(); ++i)
        EXPECT_NEAR(sounded[i].moment, innerStart + (i + 1) * Interval(131), 0.01) << i;
}

TEST_F(BeatLoop, ClosingTheWindowWhileRunningEndsTheProgramAndTheLoop) {
    clock.OnWait = [&](double now) {
        if (now > 1200 && programEnds == 0)
            form->close();
    };
    PressStartStop();
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(form->Stopped, FlagTrue);
}

TEST_F(BeatLoop, ThePendulumIsShownUprightWhenItsBeatSounds) {
    // The picture runs one output latency behind the beat moments, as the sound does.
    const double start = clock.Now();
    const double firstBeat = start + Interval(131);
    std::vector<std::pair<double, double>> endX; // clock time, pendulum's free end
    clock.OnWait = [&](double now) {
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
    EXPECT_DOUBLE_EQ(shownAt(start + 20), 154) << "upright until the latency has passed";
    // Within two frames of 4 ms (under 1 px per ms near the vertical at this tempo).
    EXPECT_NEAR(shownAt(firstBeat + Mixer::OutputLatency), 154, 10) << "at the vertical as the beat sounds";
    EXPECT_GT(std::fabs(shownAt(firstBeat) - 154), 20) << "not yet at the vertical at the beat's moment";
    EXPECT_GT(std::fabs(shownAt(start + Interval(131) / 2 + Mixer::OutputLatency) - 154), 140) << "full swing";
}
