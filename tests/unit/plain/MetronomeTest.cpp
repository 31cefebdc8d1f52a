/*
 * Drives the plain window with made-up mouse events and checks its lamps, tempo display, captions
 * and started samples. A release sent with ReleaseStartStop() on START comes back only after the
 * metronome has stopped, because the fixture runs the frames inside that call. A test that wants
 * to see or end a run therefore sets clock.OnWake first and acts from there. Samples are read
 * afterwards through Sounded(), which also moves the clock on. Pictures are compared whole,
 * against Artwork or an image drawn by Printed().
 */
#include "Artwork.h"
#include "BothWindowsTest.h"
#include "IndicatorLook.h"
#include "ManualClock.h"
#include "MessageBox.h"
#include "PlainFixture.h"
#include "Program.h"
#include "TestWave.h"
#include "WindowPos.h"

#include <QTest>
#include <cmath>

using Metronome::frmMetronom;

namespace {
// The weight at its start place shows 120 and beats exactly that.
constexpr double Interval120 = 500;

// The plain window for the tests both windows share: START acts on the release; TAP's caption
// is cyan, grey when disabled.
struct PlainWindow : PlainMetronome {
    void StartStop() { ReleaseStartStop(); }
    static QColor TapCaption() { return {0, 255, 255}; }
    static QColor GreyedTapCaption() { return {96, 96, 96}; }
    static constexpr int CaptionPixels = 30;
};
} // namespace

// Googletest builds one copy of each test registered for BothWindows here, with PlainWindow as the
// type parameter. The prefix Metronome keeps their names apart from those of another
// instantiation.
INSTANTIATE_TYPED_TEST_SUITE_P(Metronome, BothWindows, PlainWindow);

TEST_F(PlainMetronome, StateAfterStartUp) {
    // The whole image is compared, so border, colours and font have to match as well as the
    // digits.
    EXPECT_EQ(*form->picBPM->hDC(), Printed("120"));
    EXPECT_EQ(form->Image1->Picture(), Artwork::Lamp(false)) << "left lamp blue";
    EXPECT_EQ(form->Image2->Picture(), Artwork::Lamp(true)) << "right lamp red";
    EXPECT_EQ(form->Check1->text(), "START");
    // A top of 131 is the start place of the weight: 131 * 11 / 12 = 120.08, shown as 120.
    EXPECT_EQ(form->PicSlider->pos(), QPoint(138, 131));
    EXPECT_EQ(form->size(), QSize(308, 508));
    EXPECT_EQ(form->windowTitle(), "Tiktavo Metronom");
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::Tool)) << "no taskbar button";
    EXPECT_TRUE(IsTopmost(form.get()));
    EXPECT_EQ(form->Combo1->count(), 2);
    // Click stands before Klack although the fixture writes Klack first, and the selected entry is
    // the second one.
    EXPECT_EQ(form->Combo1->itemText(0), "Click");
    EXPECT_EQ(form->Combo1->currentText(), "Klack");
}

TEST_F(PlainMetronome, BeatsSwapTheLampsAndShowTheMeasuredTempo) {
    std::vector<std::pair<StdPicture, StdPicture>> lamps;
    QImage displayBeforeFirstBeat;
    // The clock starts at 1000, so the beats fall at 1500, 2000 and 2500. The display is copied
    // once, at the first wake after 1200, which is before any beat. The lamps are noted only when
    // the left one changes, and the first wake after 2600 stops the run between the third and the
    // fourth beat.
    clock.OnWake = [&](double now) {
        if (displayBeforeFirstBeat.isNull() && now > 1200)
            displayBeforeFirstBeat = form->picBPM->hDC()->copy();
        if (lamps.empty() || lamps.back().first != form->Image1->Picture())
            lamps.emplace_back(form->Image1->Picture(), form->Image2->Picture());
        if (now > 1000 + 3 * Interval120 + 100)
            ReleaseStartStop();
    };
    const double start = clock.Now();
    ReleaseStartStop();
    EXPECT_EQ(displayBeforeFirstBeat, Printed("000"));
    ASSERT_EQ(lamps.size(), 4u) << "rest, then three beats";
    // Entry 0 is the state at rest with blue on the left. Each beat swaps the pair, so the odd
    // entries have red on the left. The third beat leaves red there, and the STOP check below
    // would fail if STOP kept the last swap.
    for (size_t i = 0; i < lamps.size(); ++i) {
        const bool lit = i % 2 == 1;
        EXPECT_EQ(lamps[i].first, Artwork::Lamp(lit)) << i;
        EXPECT_EQ(lamps[i].second, Artwork::Lamp(!lit)) << i;
    }
    // STOP always leaves blue on the left and red on the right.
    EXPECT_EQ(form->Image1->Picture(), Artwork::Lamp(false));
    EXPECT_EQ(form->BeatLight, FlagFalse);
    EXPECT_EQ(*form->picBPM->hDC(), Printed("120"));

    const std::vector<StartedVoice> sounded = Sounded();
    ASSERT_EQ(sounded.size(), 3u);
    // The first beat comes one full interval after START, not at once. 500 ms are exactly 22050
    // frames at 44100 Hz, so rounding to whole frames adds no error between beats.
    EXPECT_NEAR(sounded[0].moment - start, Interval120, 0.01);
    for (size_t i = 1; i < sounded.size(); ++i)
        EXPECT_NEAR(sounded[i].moment - sounded[i - 1].moment, Interval120, 0.001);
    for (const StartedVoice& voice : sounded)
        EXPECT_TRUE(voice.path.endsWith("/Klack.wav"));
}

TEST_F(PlainMetronome, StartActsOnTheReleaseOfAnyButtonWithItsColours) {
    QTest::mousePress(form->Check1, Qt::LeftButton);
    EXPECT_EQ(form->Check1->text(), "START") << "a press alone starts nothing";
    bool checked = false;
    // The running state can be seen only from this hook, as ReleaseStartStop() returns after the
    // stop. The flag is set before STOP is released, so that a further wake neither repeats the
    // checks nor releases the button again.
    clock.OnWake = [&](double) {
        if (checked)
            return;
        checked = true;
        EXPECT_EQ(form->Check1->text(), "STOP");
        EXPECT_EQ(form->Check1->palette().color(QPalette::Button), QColor(255, 0, 0));
        EXPECT_EQ(form->Check1->palette().color(QPalette::ButtonText), QColor(Qt::white));
        EXPECT_FALSE(form->Tap->isEnabled());
        ReleaseStartStop(Qt::RightButton);
    };
    ReleaseStartStop(Qt::MiddleButton);
    EXPECT_TRUE(checked);
    EXPECT_EQ(form->Check1->text(), "START");
    EXPECT_EQ(form->Check1->palette().color(QPalette::Button), QColor(Qt::black));
    EXPECT_EQ(form->Check1->palette().color(QPalette::ButtonText), QColor(255, 255, 0));
    EXPECT_TRUE(form->Tap->isEnabled());
}

TEST_F(PlainMetronome, SoundOfEachBeat) {
    struct Case {
        QString combo1;
        int sounds;
        QString file;
    };
    // An empty list text plays Klack; a sample that does not exist plays nothing; a file whose
    // name differs only in letter case is found, as the list shows it.
    ASSERT_TRUE(WriteTestClick(soundFolder.path() + "/LOUD.WAV"));
    for (const Case& c : {Case{"Click", 2, "/Click.wav"}, Case{"", 2, "/Klack.wav"}, Case{"Missing", 0, ""},
                          Case{"LOUD", 2, "/LOUD.wav"}, Case{"click", 2, "/click.wav"}}) {
        // A fresh device for each case keeps the voices of earlier cases out of the count.
        device = OfflineDevice::FollowingTheClock(44100);
        AudioOutput::Install(device);
        form->Combo1->setEditText(c.combo1);
        // 2.5 intervals are 1250 ms: beats at 500 and 1000 sound, and the stop comes well before
        // the third at 1500.
        RunFor(2.5 * Interval120);
        const std::vector<StartedVoice> sounded = Sounded();
        ASSERT_EQ(static_cast<int>(sounded.size()), c.sounds) << c.combo1.toStdString();
        for (const StartedVoice& voice : sounded)
            EXPECT_TRUE(voice.path.endsWith(c.file)) << voice.path.toStdString();
    }
}

TEST_F(PlainMetronome, WeightReachesTop300AndShowsThreeDigits) {
    // The drag is relative: from 131 a step of -107 puts the top at 24, and 24 * 11 / 12 = 22. At
    // the other end 300 * 11 / 12 = 275. One more pixel down changes nothing, since 300 is the
    // lowest place.
    DragWeight(24 - 131);
    EXPECT_DOUBLE_EQ(form->SliderTop, 24);
    EXPECT_EQ(*form->picBPM->hDC(), Printed("022"));
    DragWeight(300 - 24);
    EXPECT_DOUBLE_EQ(form->SliderTop, 300);
    EXPECT_EQ(*form->picBPM->hDC(), Printed("275"));
    DragWeight(1);
    EXPECT_DOUBLE_EQ(form->SliderTop, 300);
    EXPECT_DOUBLE_EQ(form->BeatInterval(), 60000.0 / 275) << "the weight beats the tempo it shows";
}

TEST_F(PlainMetronome, TapShowsTheTapTempoWithItsDecimals) {
    auto tap = [&](double at, Qt::MouseButton button = Qt::LeftButton) {
        clock.Set(at);
        QTest::mousePress(form->Tap, button);
        QTest::mouseRelease(form->Tap, button);
    };
    tap(0, Qt::RightButton);
    for (double at : {10000.0, 10500.0, 11000.0, 11510.0})
        tap(at);
    // The label and the display show different tempos. The last gap alone is 510 ms, and 60000 /
    // 510 = 117.65. The three gaps average 503.3 ms or 119.2 beats a minute, which fits the weight
    // at 130, as 130 * 11 / 12 = 119.2. The right-button press at 0 has no part in either figure.
    EXPECT_EQ(form->Label1->text(), QLocale().toString(117.65));
    EXPECT_TRUE(form->Label2->isVisible());
    EXPECT_FALSE(form->Label3->isVisible());
    EXPECT_EQ(*form->picBPM->hDC(), Printed("119"));
    EXPECT_DOUBLE_EQ(form->SliderTop, 130);
    // A press too soon after the last keeps the last entry's text and the tempo.
    tap(11520);
    EXPECT_EQ(form->Label1->text(), QLocale().toString(117.65));
    EXPECT_EQ(*form->picBPM->hDC(), Printed("119"));
}

TEST_F(PlainMetronome, DragsFromTheButtonsLeaveTheWindowWhereItIs) {
    form->move(300, 100);
    const QPoint start = form->pos();
    for (CheckBoxButton* control : {form->Check1, form->Tap}) {
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            SCOPED_TRACE(control->text().toStdString() + (button == Qt::LeftButton ? " left" : " right"));
            auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton changed, Qt::MouseButtons held) {
                // Both positions are built from the control's place at this moment, so each event
                // stays consistent even if an earlier one had moved the window.
                QMouseEvent event(type, at, control->mapToGlobal(at), changed, held, Qt::NoModifier);
                QApplication::sendEvent(control, &event);
            };
            send(QEvent::MouseButtonPress, {10, 10}, button, button);
            for (const double dy : {-10.0, -25.0, -40.0})
                send(QEvent::MouseMove, {10, 10 + dy}, Qt::NoButton, button);
            EXPECT_EQ(form->pos(), start);
            // START acts on the release; the first frame of its run stops it again.
            bool stopped = false;
            clock.OnWake = [&](double) {
                if (!stopped) {
                    stopped = true;
                    ReleaseStartStop();
                }
            };
            send(QEvent::MouseButtonRelease, {10, -30}, button, Qt::NoButton);
            // The hook refers to `stopped`, which ends with this pass of the loop, so it must not
            // stay installed.
            clock.OnWake = nullptr;
            EXPECT_EQ(form->pos(), start);
        }
    }
    // The picture itself still moves the window.
    const QPointF grab(40, 300);
    auto sendToPicture = [&](QEvent::Type type, QPointF at, Qt::MouseButton changed, Qt::MouseButtons held) {
        QMouseEvent event(type, at, form->PicMet->mapToGlobal(grab) + (at - grab), changed, held,
                          Qt::NoModifier);
        QApplication::sendEvent(form->PicMet, &event);
    };
    sendToPicture(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    sendToPicture(QEvent::MouseMove, grab + QPointF(25, 15), Qt::NoButton, Qt::LeftButton);
    // The release repeats the offset of the move and must not shift the window a second time.
    sendToPicture(QEvent::MouseButtonRelease, grab + QPointF(25, 15), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(form->pos(), start + QPoint(25, 15));
}
