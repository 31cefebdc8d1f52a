/*
 * Sends synthetic keys, button clicks and wheel turns to the metronome window and checks the
 * tempo, the tap series and the starts and stops that follow. Many tests put a tempo in place with
 * SetTempo, send the input and compare number, word, fader and weight together with ExpectTempo.
 * Time comes from the fixture's clock, whose OnWake handler is where a test acts while the beat
 * loop runs. SetUp installs a handler that stops and counts runs; a test that needs its own
 * handler puts this one back with StopAnyRun afterwards.
 */
#include "SontevaFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

using Sonteva::frmMetronom;

namespace {
// The top of the weight for a whole tempo of its scale.
double TopOf(int tempo) {
    // The weight's scale is stretched by 12/11: tempo 22 sits at 24, 120 at 130.9 and so at 131,
    // and 275 at 300. A whole tempo never falls exactly halfway between two whole numbers, so the
    // tie rule of nearbyint plays no part.
    return std::nearbyint(tempo * 12.0 / 11.0);
}
} // namespace

// Adds input helpers to the window fixture. Type just delivers a key, while TypeAtRest also
// carries out what the key queued. Inside an OnWake handler Type is the one to use, since the beat
// loop is already running there.
class Keys : public SontevaFixture {
protected:
    // The handler goes in after the base setup, so it is the one in force when the test body
    // begins.
    void SetUp() override {
        SontevaFixture::SetUp();
        StopAnyRun();
    }
    // A run that a test did not ask for is stopped at its first frame and counted, so that a
    // key starting the metronome by mistake fails the test rather than hanging it.
    void StopAnyRun() {
        // Captures nothing but `this`, so it stays valid as long as the fixture does, unlike the
        // handlers in the tests that refer to local variables.
        clock.OnWake = [this](double) {
            ++unexpectedRuns;
            PressStartStop();
        };
    }
    // A tempo of the scale at rest, with the weight, the number and the fader agreeing.
    void SetTempo(int tempo) {
        // The fader counts from 0, so tempo 120 is value 119. Scrolling is emitted by hand once
        // the value is in place, so that whatever listens to it reads the new one.
        form->Fader1->setValue(tempo - 1);
        emit form->Fader1->Scrolling();
        // The fader ends at value 249, which is tempo 250. Tempos 251 to 275 lie past that end, so
        // the weight and Tempo are set directly, over what the fader gave.
        if (tempo > 250) {
            form->GetSldrTop(tempo);
            form->Tempo = static_cast<qint16>(tempo);
        }
    }
    // Checks the five places that hold a tempo, which must agree. Tempo 120 goes with fader value
    // 119; from 250 up the fader stays at 249 while the weight moves on, so 275 pairs 249 with a
    // top of 300.
    void ExpectTempo(int tempo) {
        EXPECT_EQ(form->Tempo, tempo);
        EXPECT_EQ(form->lblBPM->text(), QString::number(tempo));
        EXPECT_EQ(form->lblTempo->text(), frmMetronom::Tempowort(static_cast<qint16>(tempo)));
        EXPECT_EQ(form->Fader1->Value(), std::min(tempo - 1, 249));
        EXPECT_DOUBLE_EQ(form->SliderTop, TopOf(tempo));
    }
    // The key typed where a person's typing goes: into the control with the focus.
    void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The form's own focusWidget() remembers its focused child even while the window is not
        // the active one. Without such a child the form itself gets the key.
        QWidget* focus = form->focusWidget();
        QTest::keyClick(focus != nullptr ? focus : form.get(), key, modifiers);
    }
    // Types a key at rest and lets the presses it queued run; a START runs the beat loop
    // until `onFrame` stops it.
    void TypeAtRest(Qt::Key key) {
        // The order follows the path of a press: the key queues it, event processing delivers it,
        // and the frames then run the loop it started.
        Type(key);
        QCoreApplication::processEvents();
        RunFrames();
    }
    // The wheel turned by `delta` eighths of a degree over the middle of `widget`.
    static void Wheel(QWidget* widget, int delta) {
        // A delta of 120 is one notch of 15 degrees. The event is sent straight to `widget`, so
        // neither the real pointer nor the focus decides who gets it.
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }

    // The runs that keys started by mistake, each stopped at its first frame.
    int UnexpectedRuns() {
        // Frames are run before the count is read, so that a start still waiting is counted too.
        RunFrames();
        return unexpectedRuns;
    }
    // A total for the whole test: reading it does not reset it, and GoogleTest builds a new
    // fixture object for the next test.
    int unexpectedRuns = 0;
};

TEST_F(Keys, TempoButtonsStepWithinTheWeightsScale) {
    struct Case {
        int from;
        int button; // 0 "<", 1 ">", 2 "<<", 3 ">>"
        int expected;
    };
    // Rows near the ends show the clamp: 266 with ">>" would give 276 and stops at 275, and 31
    // with "<<" would give 21 and stops at 22, while 265 and 32 land on the ends exactly. The step
    // from 250 to 251 leaves the fader's range.
    const Case cases[] = {
        {271, 1, 272}, {250, 1, 251}, {274, 1, 275}, {275, 1, 275}, {266, 3, 275}, {265, 3, 275},
        {275, 3, 275}, {245, 3, 255}, {22, 0, 22},   {23, 0, 22},   {22, 2, 22},   {31, 2, 22},
        {32, 2, 22},   {33, 2, 23},   {22, 3, 32},   {275, 2, 265}, {120, 0, 119}, {120, 3, 130},
    };
    for (const Case& c : cases) {
        SetTempo(c.from);
        QTest::mouseClick(form->cmdTempo[c.button], Qt::LeftButton);
        SCOPED_TRACE(testing::Message() << c.from << " button " << c.button);
        ExpectTempo(c.expected);
    }
}

TEST_F(Keys, NoTempoButtonMovesAgainstItsDirection) {
    // Indexed like cmdTempo: 0 is "<", 1 is ">", 2 is "<<" and 3 is ">>".
    const int steps[] = {-1, +1, -10, +10};
    for (int tempo = frmMetronom::LowestTempo; tempo <= frmMetronom::HighestTempo; ++tempo)
        for (int button = 0; button < 4; ++button) {
            // Sets just the weight and Tempo and leaves the fader alone, which is why the full
            // ExpectTempo is not used here.
            form->GetSldrTop(tempo);
            form->Tempo = static_cast<qint16>(tempo);
            QTest::mouseClick(form->cmdTempo[button], Qt::LeftButton);
            const int expected = std::clamp(tempo + steps[button], 22, 275);
            // ASSERT ends the test at the first wrong pair, so one broken rule does not report a
            // failure for tempo after tempo.
            ASSERT_EQ(form->Tempo, expected) << tempo << " button " << button;
            ASSERT_DOUBLE_EQ(form->SliderTop, TopOf(expected)) << tempo << " button " << button;
        }
}

TEST_F(Keys, StepsAgainstTheDirectionAreRefusedEvenBeyondTheScale) {
    // A tempo beyond the scale (a display the buttons set while running) is never stepped
    // further away by a button towards the scale, nor towards it by one pointing away.
    const struct {
        // Clamping alone would not do: 1 - 1 = 0 clamps to 22, a move up for a step down, so the
        // result stays 1. A step towards the scale may jump to its near end: 1 + 10 = 11 becomes
        // 22, and 280 - 1 = 279 becomes 275.
        int tempo, step, expected;
    } cases[] = {{1, +10, 22},   {1, -1, 1},      {10, -10, 10}, {280, -1, 275},
                 {280, +1, 280}, {300, +10, 300}, {5, +1, 22},   {275, +10, 275}};
    for (const auto& c : cases)
        EXPECT_EQ(frmMetronom::SteppedTempo(c.tempo, c.step), c.expected) << c.tempo << " " << c.step;
}

TEST_F(Keys, ArrowAndPageKeysStepTheTempoWhereverTheFocusIs) {
    struct Case {
        Qt::Key key;
        int from;
        int expected;
    };
    const Case cases[] = {
        {Qt::Key_Up, 120, 121},       {Qt::Key_Down, 120, 119}, {Qt::Key_PageUp, 120, 130},
        {Qt::Key_PageDown, 120, 110}, {Qt::Key_Up, 271, 272},   {Qt::Key_Up, 275, 275},
        {Qt::Key_PageUp, 270, 275},   {Qt::Key_Down, 22, 22},   {Qt::Key_PageDown, 25, 22},
    };
    // Includes controls that could use arrow keys themselves, such as the fader and the list; the
    // tempo must still step by exactly 1 or 10 there.
    QWidget* const focusHolders[] = {form->dummy, form->Check2, form->Fader1,   form->cmdTempo[1],
                                     form->List1, form->Check1, form->chkAccent};
    for (QWidget* holder : focusHolders)
        for (const Case& c : cases) {
            SetTempo(c.from);
            holder->setFocus();
            Type(c.key);
            SCOPED_TRACE(testing::Message()
                         << holder->metaObject()->className() << " key " << c.key << " from " << c.from);
            ExpectTempo(c.expected);
        }
    // With Control or Alt held the keys are someone else's.
    form->dummy->setFocus();
    SetTempo(120);
    Type(Qt::Key_Up, Qt::ControlModifier);
    Type(Qt::Key_PageDown, Qt::AltModifier);
    ExpectTempo(120);
    // Covers the whole test: none of the keys above may have started the metronome, whichever
    // control had the focus.
    EXPECT_EQ(UnexpectedRuns(), 0);
}

TEST_F(Keys, SpaceStartsAndStopsLikeAPressOfStart) {
    QWidget* const focusHolders[] = {form->dummy, form->Check1, form->Tap, form->cmdTempo[3], form->List1};
    for (QWidget* holder : focusHolders) {
        SCOPED_TRACE(holder->metaObject()->className());
        // A plain setFocus() gives no Tab reason. Space then starts the metronome even from TAP or
        // a tempo button, whereas ScreenReaderTest expects it to press the control when the focus
        // came with Qt::TabFocusReason.
        holder->setFocus();
        // The clock runs on from one holder to the next, so times and beats are measured from
        // here.
        const double start = clock.Now();
        QString caption;
        bool tapEnabled = true;
        bool stopped = false;
        // At 120 a beat falls every 500 ms, so a stop at 2600 ms comes after the fifth beat and
        // well before the sixth at 3000. `stopped` is set before the key is typed, which keeps a
        // later wake from typing Space again and starting a new run.
        clock.OnWake = [&](double now) {
            if (!stopped && now >= start + 2600) {
                stopped = true;
                caption = form->Check1->text();
                tapEnabled = form->Tap->isEnabled();
                // STOP from the loop's own event processing.
                Type(Qt::Key_Space);
            }
        };
        TypeAtRest(Qt::Key_Space);
        // The handler above refers to variables of this loop body and has to be replaced before
        // they go out of scope.
        StopAnyRun();
        EXPECT_TRUE(stopped) << "Space started the beat loop";
        EXPECT_EQ(caption, "S T O P");
        EXPECT_FALSE(tapEnabled);
        EXPECT_EQ(form->Stopped, FlagTrue);
        EXPECT_EQ(form->Check1->text(), "S T A R T");
        EXPECT_TRUE(form->Tap->isEnabled());
        EXPECT_LT(clock.Now(), start + 2700) << "the loop ended at the key";
        const std::vector<StartedVoice> sounded = Sounded();
        EXPECT_EQ(std::count_if(sounded.begin(), sounded.end(),
                                [&](const StartedVoice& v) { return v.moment > start; }),
                  5)
            << "beats at 500, 1000, ... 2500 ms";
    }
}

TEST_F(Keys, HeldKeysAreOnePress) {
    form->dummy->setFocus();
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_T}) {
        // The last argument marks the event as an auto-repeat. No first press comes before it, so
        // a start or tap seen here could come from nothing but the repeat.
        QKeyEvent repeated(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(form->dummy, &repeated);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(UnexpectedRuns(), 0);
    EXPECT_EQ(form->TapStarted, FlagFalse);
}

TEST_F(Keys, TIsAPressOfTapAndOnlyAtRest) {
    form->Check2->setFocus();
    clock.Set(10000);
    TypeAtRest(Qt::Key_T);
    EXPECT_EQ(form->TapStarted, FlagTrue);
    EXPECT_TRUE(form->Label1->isVisible());
    // The second tap comes 600 ms after the first: 60000 / 600 = 100, and the one interval is the
    // one entry in List1.
    clock.Set(10600);
    TypeAtRest(Qt::Key_T);
    EXPECT_EQ(form->List1->count(), 1);
    ExpectTempo(100);
    EXPECT_EQ(form->focusWidget(), form->dummy) << "as after a click on TAP";

    // While running TAP is disabled, and so is its key.
    bool typed = false;
    clock.OnWake = [&](double) {
        // T is typed twice because a first tap merely opens a series; a second one would add an
        // interval to List1. The list held one entry before the run, so a count of 0 also shows
        // that it has been emptied since.
        if (!typed && form->Stopped == FlagFalse) {
            typed = true;
            Type(Qt::Key_T);
            QCoreApplication::processEvents();
            Type(Qt::Key_T);
            QCoreApplication::processEvents();
            EXPECT_EQ(form->TapStarted, FlagFalse);
            EXPECT_EQ(form->List1->count(), 0);
            EXPECT_FALSE(form->Label1->isVisible());
            Type(Qt::Key_Space);
        }
    };
    TypeAtRest(Qt::Key_Space);
    StopAnyRun();
    EXPECT_TRUE(typed);
}

TEST_F(Keys, ComboTextsAndOpenListsKeepTheirKeys) {
    for (QComboBox* combo : {form->Combo1, form->Combo2, form->Combo3, form->cboPresets}) {
        SCOPED_TRACE(combo->currentText().toStdString());
        combo->setFocus();
        combo->lineEdit()->setText(QString());
        // T is the tap key and Space the start key, so this text would tap and start if the combo
        // box did not keep its keys.
        QTest::keyClicks(combo, "T T");
        QCoreApplication::processEvents();
        EXPECT_EQ(combo->lineEdit()->text(), "T T") << "the letters and the space are typed";
        EXPECT_EQ(form->TapStarted, FlagFalse);
        EXPECT_EQ(UnexpectedRuns(), 0);
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_PageUp})
            QTest::keyClick(combo, key);
        EXPECT_EQ(form->Tempo, 120);
    }

    form->cboPresets->setFocus();
    form->cboPresets->showPopup();
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    // The popup's focused child takes the keys if there is one, otherwise the popup itself.
    // Outside the list these same keys would start, tap or step the tempo.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_T, Qt::Key_Up, Qt::Key_PageDown})
        QTest::keyClick(list->focusWidget() != nullptr ? list->focusWidget() : list, key);
    QCoreApplication::processEvents();
    EXPECT_EQ(UnexpectedRuns(), 0);
    EXPECT_EQ(form->TapStarted, FlagFalse);
    EXPECT_EQ(form->Tempo, 120);
    form->cboPresets->hidePopup();
}

TEST_F(Keys, AfterAChoiceFromAListTheKeysActAgainUntilItsTextIsEdited) {
    form->Combo1->addItem("HiHat");
    form->Combo1->addItem("Bassdrum");
    // Opens the list, moves down one entry and takes it with Return. A failed ASSERT in here
    // leaves just the lambda, and the test goes on after the call.
    auto choose = [&] {
        form->Combo1->showPopup();
        QWidget* list = QApplication::activePopupWidget();
        ASSERT_NE(list, nullptr);
        QWidget* view = list->focusWidget() != nullptr ? list->focusWidget() : list;
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    };
    form->Combo1->setFocus();
    QTest::mouseClick(form->Combo1->lineEdit(), Qt::LeftButton);
    QTest::keyClick(form->Combo1, Qt::Key_T);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->TapStarted, FlagFalse) << "a click into the text starts editing it";

    choose();
    const QString chosen = form->Combo1->currentText();
    clock.Set(10000);
    QTest::keyClick(form->Combo1, Qt::Key_T);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->TapStarted, FlagTrue) << "after a choice T taps";
    EXPECT_EQ(form->Combo1->currentText(), chosen);

    QTest::keyClick(form->Combo1, Qt::Key_X);
    clock.Set(10600);
    QTest::keyClick(form->Combo1, Qt::Key_T);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->Combo1->currentText().endsWith("xt", Qt::CaseInsensitive))
        << "typing edits the text again";
    // The first T tapped at 10000. Had the second one tapped too, this would read 10600, so the
    // unchanged time shows that it went into the text.
    EXPECT_EQ(form->TapLastTime, 10000);

    choose();
    QTest::keyClick(form->Combo1, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(UnexpectedRuns(), 1) << "after a choice Space starts";
}

TEST_F(Keys, KeysWhileRunningCallTheTempoButtonsSetter) {
    // While running the keys do what the buttons do: the same setter, the same numbers.
    int step = 0;
    const std::pair<Qt::Key, int> keys[] = {
        {Qt::Key_Up, 121}, {Qt::Key_PageUp, 131}, {Qt::Key_Down, 130}, {Qt::Key_PageDown, 120}};
    std::vector<std::pair<int, int>> seen; // Tempo, fader
    // One key per wake: four tempo keys, then Space to stop. The early return keeps keys from
    // being typed once the run has ended.
    clock.OnWake = [&](double) {
        if (form->Stopped != FlagFalse)
            return;
        if (step < 4) {
            Type(keys[step].first);
            seen.emplace_back(form->Tempo, form->Fader1->Value());
        } else if (step == 4) {
            Type(Qt::Key_Space);
        }
        ++step;
    };
    TypeAtRest(Qt::Key_Space);
    StopAnyRun();
    // Must hold before seen[i] is read below; a run that ended early would leave fewer entries.
    ASSERT_EQ(seen.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i].first, keys[i].second) << i;
        EXPECT_EQ(seen[i].second, keys[i].second - 1) << i;
    }
}

TEST_F(Keys, WheelOverTheTempoNumberOrFaderStepsByOne) {
    struct Case {
        QWidget* over;
        std::vector<int> deltas;
        int from;
        int expected;
    };
    // A notch of 120 is one step, so 240 gives two and -360 from 23 would give 20 but stops at 22.
    // The last two rows belong together and must stay in this order: a kept remainder of 60 would
    // turn -120 into -60, which is no step, while 119 is expected.
    const Case cases[] = {
        {form->lblBPM, {120}, 120, 121},
        {form->lblBPM, {-120}, 120, 119},
        {form->picBPM, {240}, 120, 122},
        {form->Fader1, {-120}, 120, 119},
        {form->Fader1, {120, 120, 120}, 120, 123},
        {form->lblBPM, {60, 60}, 120, 121}, // half notches from a touchpad add up
        {form->lblBPM, {120}, 275, 275},
        {form->Fader1, {-360}, 23, 22},
        {form->lblTempo, {120}, 120, 120},
        {form->Label4, {-120}, 120, 120},
        {form->picBeat, {120}, 120, 120},
        {form->lblBPM, {60}, 120, 120},   // half a notch is not yet a step
        {form->lblBPM, {-120}, 120, 119}, // and turning back forgets it
    };
    form->Combo1->setFocus(); // the wheel acts whatever has the focus
    for (const Case& c : cases) {
        SetTempo(c.from);
        for (int delta : c.deltas)
            Wheel(c.over, delta);
        SCOPED_TRACE(testing::Message() << c.over->metaObject()->className() << " from " << c.from);
        ExpectTempo(c.expected);
    }
}
