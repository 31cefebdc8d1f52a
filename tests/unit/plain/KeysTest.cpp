/*
 * Checks what keys and the mouse wheel do to the metronome window: arrows and page keys move the
 * weight, Space starts and stops, T taps, and the sound list keeps its own keys. Keys go to the
 * focused control and the wheel to a chosen widget, and a tempo is judged by weight, beat interval
 * and printed digits together. A run is driven by the fixture's clock, whose OnWake handler has to
 * end it. The default handler does so at the first frame and counts it; tests that want a run put
 * in their own and restore the default afterwards.
 */
#include "PlainFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

using Metronome::frmMetronom;

namespace {
// The weight moves 12 pixels for 11 tempos, rounded to a whole pixel: 120 gives 130.9 and so 131.
// Because of the rounding, neighbours can lie one or two pixels apart: 27 is at 29 and 28 at 31.
double TopOf(int tempo) {
    return std::nearbyint(tempo * 12.0 / 11.0);
}

// Pads to three digits, so 22 is printed as 022.
QString Digits(int tempo) {
    return QStringLiteral("%1").arg(tempo, 3, 10, QLatin1Char('0'));
}
} // namespace

class PlainKeys : public PlainMetronome {
protected:
    void SetUp() override {
        PlainMetronome::SetUp();
        StopAnyRun();
    }
    // A run that a test did not ask for is stopped at its first frame and counted, so that a
    // key starting the metronome by mistake fails the test rather than hanging it.
    void StopAnyRun() {
        clock.OnWake = [this](double) {
            ++unexpectedRuns;
            ReleaseStartStop();
        };
    }
    // The weight at a whole tempo of its scale, as a drag leaves it.
    void SetTempo(int tempo) { DragWeight(TopOf(tempo) - form->SliderTop); }
    // The interval is compared with the whole tempo, not with the rounded pixel. At 120 the weight
    // sits at 131, which converts back to 120.08 and would beat every 499.65 ms instead of 500.
    void ExpectTempo(int tempo) {
        EXPECT_DOUBLE_EQ(form->SliderTop, TopOf(tempo));
        EXPECT_EQ(form->PicSlider->y(), TopOf(tempo));
        EXPECT_DOUBLE_EQ(form->BeatInterval(), 60000.0 / tempo) << "the weight beats the tempo shown";
        EXPECT_EQ(*form->picBPM->hDC(), Printed(Digits(tempo)));
    }
    // The key typed where a person's typing goes: into the control with the focus.
    void Type(Qt::Key key) {
        QWidget* focus = form->focusWidget();
        QTest::keyClick(focus != nullptr ? focus : form.get(), key);
    }
    // Types a key at rest and lets the presses it queued run.
    void TypeAtRest(Qt::Key key) {
        Type(key);
        QCoreApplication::processEvents();
        RunFrames();
    }
    // The wheel delta counts eighths of a degree, and 120 is one notch of a usual wheel. The event
    // is sent directly, so the chosen widget gets it wherever the real pointer is.
    static void Wheel(QWidget* widget, int delta) {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }

    // The runs that keys started by mistake, each stopped at its first frame.
    int UnexpectedRuns() {
        // Frames are run before counting, so that a start still waiting is carried out and shows
        // up in the number. The count adds up over the whole test.
        RunFrames();
        return unexpectedRuns;
    }
    int unexpectedRuns = 0;
};

TEST_F(PlainKeys, ArrowAndPageKeysMoveTheWeightByWholeTempos) {
    struct Case {
        Qt::Key key;
        int from;
        int expected;
    };
    // Steps that would leave the scale stop at its ends, 22 and 275: 270 + 10 becomes 275 and 31 -
    // 10 becomes 22.
    const Case cases[] = {
        {Qt::Key_Up, 120, 121},       {Qt::Key_Down, 120, 119}, {Qt::Key_PageUp, 120, 130},
        {Qt::Key_PageDown, 120, 110}, {Qt::Key_Up, 271, 272},   {Qt::Key_Up, 275, 275},
        {Qt::Key_PageUp, 270, 275},   {Qt::Key_Down, 22, 22},   {Qt::Key_PageDown, 31, 22},
        {Qt::Key_Up, 27, 28}, // 27 and 28 lie two pixels apart on the weight's scale
    };
    // The same cases run with the focus on different controls, since a focused button or list
    // could otherwise use the arrow keys for itself.
    QWidget* const focusHolders[] = {form->dummy, form->Check1, form->Tap, form->Check2, form->List1};
    for (QWidget* holder : focusHolders)
        for (const Case& c : cases) {
            SetTempo(c.from);
            holder->setFocus();
            Type(c.key);
            SCOPED_TRACE(testing::Message()
                         << holder->metaObject()->className() << " key " << c.key << " from " << c.from);
            ExpectTempo(c.expected);
        }
    EXPECT_EQ(UnexpectedRuns(), 0);
}

// Tap has the focus because Space normally clicks a focused button; here it must start the
// metronome instead. At tempo 120 the beats are 500 ms apart, so about 1600 ms leave room for
// three sounds, and the limit of 1700 shows that the second Space ended the run before a fourth.
TEST_F(PlainKeys, SpaceStartsAndStopsLikeStart) {
    form->Tap->setFocus();
    const double start = clock.Now();
    QString caption;
    bool tapEnabled = true;
    bool stopped = false;
    // The caption and the state of Tap are captured during the run, as both have changed back when
    // TypeAtRest returns. The flag keeps a later wake from typing Space again, which would start a
    // new run.
    clock.OnWake = [&](double now) {
        if (!stopped && now >= start + 1600) {
            stopped = true;
            caption = form->Check1->text();
            tapEnabled = form->Tap->isEnabled();
            Type(Qt::Key_Space);
        }
    };
    TypeAtRest(Qt::Key_Space);
    // Replaces the handler that refers to this test's local variables, so that it cannot be called
    // after they are gone.
    StopAnyRun();
    EXPECT_TRUE(stopped) << "Space started the beat loop";
    EXPECT_EQ(caption, "STOP");
    EXPECT_FALSE(tapEnabled);
    EXPECT_EQ(form->Check1->text(), "START");
    EXPECT_EQ(form->Check1->palette().color(QPalette::ButtonText), QColor(255, 255, 0));
    EXPECT_TRUE(form->Tap->isEnabled());
    EXPECT_EQ(form->Stopped, FlagTrue);
    EXPECT_LT(clock.Now(), start + 1700);
    EXPECT_EQ(Sounded().size(), 3u);
}

// Two taps 600 ms apart give 60000 / 600 = 100 beats a minute. The first tap only sets the
// starting point, which is why the list holds one entry after two.
TEST_F(PlainKeys, TIsAPressOfTapAndOnlyAtRest) {
    form->dummy->setFocus();
    clock.Set(10000);
    TypeAtRest(Qt::Key_T);
    clock.Set(10600);
    TypeAtRest(Qt::Key_T);
    EXPECT_EQ(form->List1->count(), 1);
    EXPECT_EQ(form->Label1->text(), QLocale().toString(100));
    ExpectTempo(100);

    bool typed = false;
    clock.OnWake = [&](double) {
        if (!typed) {
            typed = true;
            Type(Qt::Key_T);
            // Queued presses are delivered before the checks; without this a T that wrongly
            // reached Tap would still be waiting and go unnoticed.
            QCoreApplication::processEvents();
            EXPECT_EQ(form->TapStarted, FlagFalse);
            EXPECT_FALSE(form->Label1->isVisible());
            Type(Qt::Key_Space);
        }
    };
    TypeAtRest(Qt::Key_Space);
    StopAnyRun();
    EXPECT_TRUE(typed);
    EXPECT_EQ(form->List1->count(), 0);
}

// The typed text holds both T and a space, so it covers tapping and starting at once. The second
// half repeats this with the list open, where keys go to the popup window instead of the box.
TEST_F(PlainKeys, TheSoundListKeepsItsKeys) {
    form->Combo1->setFocus();
    form->Combo1->lineEdit()->setText(QString());
    QTest::keyClicks(form->Combo1, "T T");
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Down})
        QTest::keyClick(form->Combo1, key);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->TapStarted, FlagFalse);
    EXPECT_EQ(UnexpectedRuns(), 0);
    ExpectTempo(120);

    form->Combo1->showPopup();
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_T, Qt::Key_PageUp})
        QTest::keyClick(list->focusWidget() != nullptr ? list->focusWidget() : list, key);
    QCoreApplication::processEvents();
    EXPECT_EQ(UnexpectedRuns(), 0);
    EXPECT_EQ(form->TapStarted, FlagFalse);
    ExpectTempo(120);
    form->Combo1->hidePopup();
}

// Space has two meanings here. After a click into the text it is typed as a character, while after
// a choice from the list it starts the metronome, and the unchanged "Klack" shows that it did not
// also land in the text.
TEST_F(PlainKeys, AfterAChoiceFromTheSoundListSpaceStarts) {
    form->Combo1->setFocus();
    QTest::mouseClick(form->Combo1->lineEdit(), Qt::LeftButton);
    QTest::keyClick(form->Combo1, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(UnexpectedRuns(), 0) << "a click into the text starts editing it";

    form->Combo1->showPopup();
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    QWidget* view = list->focusWidget() != nullptr ? list->focusWidget() : list;
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(form->Combo1->currentText(), "Klack");
    QTest::keyClick(form->Combo1, Qt::Key_Space);
    QCoreApplication::processEvents();
    // One run is wanted here; the default handler stops and counts it like an unwanted one.
    EXPECT_EQ(UnexpectedRuns(), 1) << "after a choice Space starts";
    EXPECT_EQ(form->Combo1->currentText(), "Klack");
}

TEST_F(PlainKeys, WheelOverTheTempoDisplayStepsByOne) {
    struct Case {
        QWidget* over;
        int delta;
        int from;
        int expected;
    };
    // A delta of 360 is three notches and moves 120 to 123. The last two widgets must leave the
    // tempo alone, which ties the wheel to the tempo display.
    const Case cases[] = {
        {form->picBPM, 120, 120, 121},  {form->picBPM, -120, 120, 119}, {form->picBPM, 360, 120, 123},
        {form->picBPM, 120, 275, 275},  {form->picBPM, -120, 22, 22},   {form->PicMet, 120, 120, 120},
        {form->Image1, -120, 120, 120},
    };
    for (const Case& c : cases) {
        SetTempo(c.from);
        Wheel(c.over, c.delta);
        SCOPED_TRACE(testing::Message() << c.over->metaObject()->className() << " from " << c.from);
        ExpectTempo(c.expected);
    }
}
