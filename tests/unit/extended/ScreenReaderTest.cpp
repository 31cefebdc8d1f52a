/*
 * Checks the metronome window as a screen reader and a keyboard user meet it: roles, names, states
 * and values in the accessible tree, presses and values set through that interface, the Tab order
 * with its yellow focus frame, and the spoken announcements. Tests compare what the accessible
 * interface reports with the form's own fields, so the two cannot drift apart unnoticed. Those
 * that type or tab call Activate first, because Type sends its key to the application's focus
 * widget. Work during a run is done in clock.OnWake, which collects values that are compared once
 * the run is over.
 */
#include "AccessibleTree.h"
#include "Artwork.h"
#include "HeardAnnouncements.h"
#include "SontevaFixture.h"
#include "Sounded.h"

#include <QApplication>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QTest>
#include <cmath>
#include <functional>

using Sonteva::frmMetronom;

namespace {
// Where the weight's top belongs for a tempo: 90 gives 98.18 and so 98, 120 gives 131.
double TopOf(int tempo) {
    return std::nearbyint(tempo * 12.0 / 11.0);
}

// The control a person has reached: a combo box rather than the text inside it.
QWidget* ControlOf(QWidget* widget) {
    // Climbs the parents because the focus can sit in a combo box's line edit, whose own name is
    // not the one wanted. Without a combo box above it the widget itself comes back, and null
    // gives null.
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (auto* combo = qobject_cast<QComboBox*>(w))
            return combo;
    return widget;
}

QString NameOf(QWidget* control) {
    // The control must have an accessible interface; the result is used directly.
    return Accessible(control)->text(QAccessible::Name);
}

// Yellow pixels in the band two pixels wide around `control`, as the window shows it.
int YellowAround(QWidget* window, QWidget* control) {
    // Widget coordinates are used as image coordinates, which assumes a device pixel ratio of 1.
    const QImage picture = window->grab().toImage();
    const QRect inner(control->mapTo(window, QPoint(0, 0)), control->size());
    const QRect outer = inner.adjusted(-2, -2, 2, 2);
    int yellow = 0;
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x)
            if (!inner.contains(x, y) && picture.rect().contains(x, y) &&
                picture.pixelColor(x, y) == QColor(255, 255, 0))
                ++yellow;
    return yellow;
}

int RingSize(QWidget* control) {
    // The number of pixels YellowAround can count at most: a control of 20 by 10 gives 24 * 14 -
    // 200 = 136. Tests ask for more than three quarters of it, here 102, which leaves room for
    // parts of the band that are covered or outside the window.
    return (control->width() + 4) * (control->height() + 4) - control->width() * control->height();
}
} // namespace

// Adds access to the accessible value interface and real focus handling to the window fixture.
class ScreenReader : public SontevaFixture {
protected:
    // Goes beyond the number, word and fader: the weight widget must really stand at its computed
    // top, and the beat length must follow, 500 ms at 120 and 666.67 ms at 90.
    void ExpectTempo(int tempo) {
        EXPECT_EQ(form->Tempo, tempo);
        EXPECT_EQ(form->lblBPM->text(), QString::number(tempo));
        EXPECT_EQ(form->lblTempo->text(), frmMetronom::Tempowort(static_cast<qint16>(tempo)));
        EXPECT_EQ(form->Fader1->Value(), std::min(tempo - 1, 249));
        EXPECT_DOUBLE_EQ(form->SliderTop, TopOf(tempo));
        EXPECT_EQ(form->PicSlider->y(), TopOf(tempo));
        EXPECT_DOUBLE_EQ(form->BeatInterval(), 60000.0 / tempo);
    }
    // Gives null both for a control without an accessible interface and for one without a value,
    // so callers assert on the result before using it.
    QAccessibleValueInterface* ValueOf(QWidget* control) {
        QAccessibleInterface* accessible = Accessible(control);
        return accessible != nullptr ? accessible->valueInterface() : nullptr;
    }
    // QApplication::focusWidget() is null while no window of the application is active, and Type
    // needs it. The ASSERT returns from this helper alone; the calling test carries on.
    void Activate() {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The focus put on a control as Tab puts it there.
    static void TabTo(QWidget* control) { control->setFocus(Qt::TabFocusReason); }
    // Goes to the application's focus widget, so Activate must have run. Events are processed
    // afterwards so that a press the key queued has taken effect when this returns.
    static void Type(Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
    }
};

TEST_F(ScreenReader, EveryControlHasItsRoleNameAndStateOrValue) {
    // The indent shows the nesting and the order is part of the check, so adding, renaming or
    // moving a control means changing this list. Cells for beats 5 to 8 are listed although four
    // beats are set: they exist, keep their pattern and are marked hidden. START is named without
    // the spaces of its caption "S T A R T", and the minus in "Tempo −10" is the real minus sign,
    // not a hyphen.
    const QStringList expected = {
        "Window \"Tiktavo Sonteva (Preview Version)\"",
        "  Pane \"Pendel\"",
        "    Slider \"Tempo\" = 120 (22..275 by 1)",
        "  CheckBox \"immer im Vordergrund\" checked",
        "  StaticText \"Sound:\"",
        "  ComboBox \"Klack\" labelled by \"Sound:\"",
        "  StaticText \"Schläge pro Minute (BPM)\"",
        "  StaticText \"bzw. Tempo:\"",
        "  StaticText \"Allegro\"",
        "  Button \"Tempo −10\"",
        "  Button \"Tempo −1\"",
        "  StaticText \"120\"",
        "  Button \"Tempo +1\"",
        "  Button \"Tempo +10\"",
        "  Slider \"Temporegler\" = 120 (1..250 by 1)",
        "  StaticText \"Schläge pro Zyklus:\"",
        "  StaticText \"4\"",
        "  Slider \"Schläge pro Zyklus\" = 4 (1..8 by 1)",
        "  CheckBox \"Akzente\" unchecked",
        "  StaticText \"Presets:\"",
        "  ComboBox \"Normal\" labelled by \"Presets:\"",
        "  CheckBox \"Akzent 1, Schlag 1\" checked",
        "  CheckBox \"Akzent 1, Schlag 2\" unchecked",
        "  CheckBox \"Akzent 1, Schlag 3\" unchecked",
        "  CheckBox \"Akzent 1, Schlag 4\" unchecked",
        "  CheckBox \"Akzent 1, Schlag 5\" checked hidden",
        "  CheckBox \"Akzent 1, Schlag 6\" unchecked hidden",
        "  CheckBox \"Akzent 1, Schlag 7\" unchecked hidden",
        "  CheckBox \"Akzent 1, Schlag 8\" unchecked hidden",
        "  CheckBox \"Akzent 2, Schlag 1\" unchecked",
        "  CheckBox \"Akzent 2, Schlag 2\" unchecked",
        "  CheckBox \"Akzent 2, Schlag 3\" checked",
        "  CheckBox \"Akzent 2, Schlag 4\" unchecked",
        "  CheckBox \"Akzent 2, Schlag 5\" unchecked hidden",
        "  CheckBox \"Akzent 2, Schlag 6\" unchecked hidden",
        "  CheckBox \"Akzent 2, Schlag 7\" checked hidden",
        "  CheckBox \"Akzent 2, Schlag 8\" unchecked hidden",
        "  StaticText \"Akzent 1 :\"",
        "  ComboBox \"Bassdrum\" labelled by \"Akzent 1 :\"",
        "  StaticText \"Akzent 2 :\"",
        "  ComboBox \"Snare\" labelled by \"Akzent 2 :\"",
        "  StaticText \"Schlag 1\"",
        "  StaticText \"<\" hidden",
        "  StaticText \"120\" hidden",
        "  StaticText \">\" hidden",
        "  Button \"TAP\"",
        "  Button \"START\" unchecked",
    };
    EXPECT_EQ(Lines(AccessibleTree(form.get())), Lines(expected));
    // The window's description has to mention the space bar, in German "Leertaste", and the tempo.
    const QString description = Accessible(form.get())->text(QAccessible::Description);
    EXPECT_TRUE(description.contains("Leertaste")) << description.toStdString();
    EXPECT_TRUE(description.contains("Tempo")) << description.toStdString();
}

TEST_F(ScreenReader, TheTreeFollowsWhatTheWindowShows) {
    // Changing the index from code does not make a combo box emit activated, which it sends for a
    // user's choice, so the test sends it itself.
    form->cboPresets->setCurrentIndex(1); // "Kick"
    emit form->cboPresets->activated(1);
    // Fader2 counts from 0, so position 5 means six beats: cells 5 and 6 appear and cell 7 stays
    // hidden.
    form->Fader2->ScrollTo(5);
    const QStringList tree = AccessibleTree(form.get());
    // Looks for single lines instead of comparing the whole tree, so just what the preset and the
    // beat count change is pinned here. The indent belongs to the line and must match.
    for (const char* line :
         {"  CheckBox \"Akzente\" checked", "  ComboBox \"Kick\" labelled by \"Presets:\"",
          "  ComboBox \"HiHat\" labelled by \"Sound:\"",
          "  ComboBox \"HandClaps\" labelled by \"Akzent 2 :\"",
          "  Slider \"Schläge pro Zyklus\" = 6 (1..8 by 1)", "  StaticText \"6\"",
          "  CheckBox \"Akzent 1, Schlag 5\" checked", "  CheckBox \"Akzent 1, Schlag 6\" unchecked",
          "  CheckBox \"Akzent 1, Schlag 7\" unchecked hidden",
          "  CheckBox \"Akzent 2, Schlag 3\" unchecked"})
        EXPECT_TRUE(tree.contains(QString::fromUtf8(line))) << line;
}

TEST_F(ScreenReader, TheWeightsValueSetsTheTempoAsTheKeysDo) {
    QAccessibleValueInterface* weight = ValueOf(form->PicSlider);
    ASSERT_NE(weight, nullptr);
    // Fractions are rounded, 120.6 to 121 and 119.4 to 119, and values off the scale go to its
    // nearest end. 251 is past the fader's end but still a tempo for the weight. The last row puts
    // 120 back for the check after the loop.
    const struct {
        double set;
        int tempo;
    } cases[] = {{90, 90}, {22, 22},     {275, 275},   {21, 22},   {300, 275},
                 {-5, 22}, {120.6, 121}, {119.4, 119}, {251, 251}, {120, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set);
        weight->setCurrentValue(c.set);
        EXPECT_EQ(weight->currentValue().toInt(), c.tempo);
        ExpectTempo(c.tempo);
    }
    // Text that is no number must leave the tempo alone; taken as 0 it would end up at 22.
    weight->setCurrentValue(QStringLiteral("schnell"));
    ExpectTempo(120);
}

// Set through the screen reader while running, the tempo moves the weight as a tempo button does:
// the beats follow from the next one that can still move, and the slider reads the new tempo.
TEST_F(ScreenReader, TheWeightsValueWhileRunningChangesTheBeat) {
    QAccessibleValueInterface* weight = ValueOf(form->PicSlider);
    ASSERT_NE(weight, nullptr);
    const double start = clock.Now();
    bool set = false;
    int readWhileRunning = 0;
    bool shownWhileRunning = false;
    // By 1250 ms the beats at 500 and 1000 ms have sounded at the old tempo. The change is made
    // once, and the run goes on to 8000 ms to give enough beats at the new one.
    clock.OnWake = [&](double now) {
        if (!set && now >= start + 1250) {
            set = true;
            weight->setCurrentValue(90);
            readWhileRunning = weight->currentValue().toInt();
            shownWhileRunning = !Accessible(form->PicSlider)->state().invisible;
        }
        if (now >= start + 8000)
            PressStartStop();
    };
    PressStartStop();
    ASSERT_TRUE(set);
    EXPECT_EQ(readWhileRunning, 90);
    EXPECT_TRUE(shownWhileRunning) << "the swinging weight still shows";
    const std::vector<qint64> frames = StartFramesAfter(Sounded(), start);
    ASSERT_GE(frames.size(), 12u);
    // 500 ms at 44100 frames a second are 22050 frames. The third beat lies across the change and
    // its distance is not checked; from i = 3 on both beats of a pair come after it.
    EXPECT_EQ(frames[1] - frames[0], 22050) << "500 ms before";
    // 666.667 ms at 44.1 kHz is 29400 frames.
    for (std::size_t i = 3; i < frames.size(); ++i)
        EXPECT_NEAR(static_cast<double>(frames[i] - frames[i - 1]), 29400, 1) << i;
    ExpectTempo(90);
}

TEST_F(ScreenReader, FadersReadAndSetWhatTheySet) {
    // The rows build on one another: the tempo of 22 set by the fourth row stays while Fader2
    // changes the beats, and the 3 beats of the ninth stay for the last. Values read here start at
    // 1 while the faders count from 0, so a set 100 is fader value 99.
    const struct {
        Fader* fader;
        double set;
        int reads;
        int tempo;
        int beats;
    } cases[] = {
        {form->Fader1, 100, 100, 100, 4},
        {form->Fader1, 250, 250, 250, 4},
        {form->Fader1, 260, 250, 250, 4},
        // The fader's left end is the weight's lowest tempo, as a drag there gives.
        {form->Fader1, 5, 22, 22, 4},
        {form->Fader2, 6, 6, 22, 6},
        {form->Fader2, 0, 1, 22, 1},
        {form->Fader2, 9, 8, 22, 8},
        {form->Fader2, 2.6, 3, 22, 3},
        {form->Fader1, 120.4, 120, 120, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.fader).toStdString() << " set " << c.set);
        QAccessibleValueInterface* value = ValueOf(c.fader);
        ASSERT_NE(value, nullptr);
        value->setCurrentValue(c.set);
        EXPECT_EQ(value->currentValue().toInt(), c.reads);
        ExpectTempo(c.tempo);
        EXPECT_EQ(form->BeatsPerBar, c.beats);
        EXPECT_EQ(form->lblBeats->text(), QString::number(c.beats));
        // Exactly the first `beats` cells of the row may show: with 6 beats, indices 0 to 5.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(form->imgBeat[i]->isVisible(), i < c.beats) << i;
    }
}

TEST_F(ScreenReader, CellsAndTapArePressedAsAClickPressesThem) {
    // The same interface is asked again after each press, so its state must follow the cell and
    // not keep what it was when fetched.
    QAccessibleInterface* cell = Accessible(form->imgSnare[1]);
    PressAsScreenReader(form->imgSnare[1]);
    EXPECT_EQ(form->SnareCells[1], FlagTrue);
    // Flag, picture and spoken state are checked side by side, since a press has to change all
    // three.
    EXPECT_EQ(form->imgSnare[1]->Picture(), Artwork::BeatTile(2, true));
    EXPECT_TRUE(cell->state().checked);
    PressAsScreenReader(form->imgSnare[1]);
    EXPECT_EQ(form->SnareCells[1], FlagFalse);
    EXPECT_FALSE(cell->state().checked);

    PressAsScreenReader(form->Tap);
    // TAP is looked at after queued events have been handled, while the cells above are read right
    // after their press.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->TapStarted, FlagTrue);
    EXPECT_EQ(form->focusWidget(), form->dummy) << "as after a click";
}

TEST_F(ScreenReader, StartIsAToggleThatIsOnWhileRunning) {
    QAccessibleInterface* start = Accessible(form->Check1);
    EXPECT_TRUE(start->state().checkable);
    EXPECT_FALSE(start->state().checked);
    QString name;
    bool checked = false;
    bool tapDisabled = false;
    QString beat;
    QString shownBeat;
    bool stopPressed = false;
    const double begin = clock.Now();
    // Values are taken in the middle of the run, since they are gone once it stops, and are
    // compared afterwards. At 1100 ms the beats at 500 and 1000 ms have passed, so beat 2 shows.
    clock.OnWake = [&](double now) {
        if (now >= begin + 1100 && !stopPressed) {
            name = start->text(QAccessible::Name);
            checked = start->state().checked;
            tapDisabled = Accessible(form->Tap)->state().disabled;
            // A pressed TAP does nothing while it is disabled.
            PressAsScreenReader(form->Tap);
            beat = Accessible(form->picBeat)->text(QAccessible::Name);
            shownBeat = form->lblBeat->text();
            // Set before the press, so that a further wake does not press START a second time and
            // begin a new run.
            stopPressed = true;
            PressAsScreenReader(form->Check1);
        }
        // Ends a run that the press above failed to stop, so the test fails on its time check
        // instead of hanging.
        if (now >= begin + 5000)
            PressStartStop(); // a press the test did not mean to need
    };
    PressAsScreenReader(form->Check1);
    QCoreApplication::processEvents();
    RunFrames();
    ASSERT_TRUE(stopPressed) << "the press started the metronome";
    EXPECT_EQ(name, "STOP");
    EXPECT_TRUE(checked);
    EXPECT_TRUE(tapDisabled);
    EXPECT_EQ(beat, "Schlag " + shownBeat);
    EXPECT_EQ(beat, "Schlag 2") << "beats at 500 and 1000 ms";
    EXPECT_LT(clock.Now(), begin + 1300) << "the second press stopped it";
    EXPECT_EQ(form->Stopped, FlagTrue);
    EXPECT_EQ(form->TapStarted, FlagFalse);
    EXPECT_EQ(start->text(QAccessible::Name), "START");
    EXPECT_FALSE(start->state().checked);
}

TEST_F(ScreenReader, TabGoesThroughTheControlsInReadingOrderAndShowsWhereItIs) {
    Activate();
    form->dummy->setFocus();
    // 23 controls, then "Tempo" again to show that Tab wraps round to the first. The hidden cells
    // for beats 5 to 8 are not among the stops.
    const QStringList expected = {"Tempo",
                                  "immer im Vordergrund",
                                  "Klack",
                                  "Tempo −10",
                                  "Tempo −1",
                                  "Tempo +1",
                                  "Tempo +10",
                                  "Temporegler",
                                  "Schläge pro Zyklus",
                                  "Akzente",
                                  "Normal",
                                  "Akzent 1, Schlag 1",
                                  "Akzent 1, Schlag 2",
                                  "Akzent 1, Schlag 3",
                                  "Akzent 1, Schlag 4",
                                  "Akzent 2, Schlag 1",
                                  "Akzent 2, Schlag 2",
                                  "Akzent 2, Schlag 3",
                                  "Akzent 2, Schlag 4",
                                  "Bassdrum",
                                  "Snare",
                                  "TAP",
                                  "START",
                                  "Tempo"};
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        Type(Qt::Key_Tab);
        // Inside a combo box the focus may be on its text, so the control around it is named and
        // measured.
        QWidget* control = ControlOf(QApplication::focusWidget());
        visited.append(NameOf(control));
        EXPECT_GT(YellowAround(form.get(), control), RingSize(control) * 3 / 4)
            << NameOf(control).toStdString() << " shows no frame";
    }
    EXPECT_EQ(Lines(visited), Lines(expected));
    Type(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), form->Check1) << "back from the first to the last";

    // A click hands the focus back to the window, and the frame goes with it; Tab goes on from
    // the control clicked.
    QTest::mouseClick(form->cmdTempo[1], Qt::LeftButton);
    // The frame was on START before the click. It must vanish there and must not appear round the
    // button that was clicked either.
    EXPECT_EQ(form->focusWidget(), form->dummy);
    EXPECT_EQ(YellowAround(form.get(), form->Check1), 0);
    EXPECT_EQ(YellowAround(form.get(), form->cmdTempo[1]), 0);
    EXPECT_EQ(form->Tempo, 121);
    Type(Qt::Key_Tab);
    // The buttons stand in the order −10, −1, +1, +10, which are the indices 2, 0, 1 and 3, so
    // index 3 follows index 1.
    EXPECT_EQ(QApplication::focusWidget(), form->cmdTempo[3]) << "Tab after a click on Tempo +1";
    QTest::mouseClick(form->imgBeat[2], Qt::LeftButton);
    Type(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), form->imgBeat[1])
        << "Shift+Tab after a click on a cell went to "
        << NameOf(ControlOf(QApplication::focusWidget())).toStdString();
}

TEST_F(ScreenReader, SpaceAndReturnPressTheButtonOrCellReachedWithTab) {
    Activate();
    // The rows run in order and share one window: the tempo goes 120, 121, 122, 112, and the cell,
    // like stay on top, is switched and then switched back. Key_Enter is the Enter of the number
    // pad. The `done` functions look at the form after the key, not when the table is built.
    const struct {
        QWidget* control;
        Qt::Key key;
        std::function<bool()> done;
        const char* what;
    } cases[] = {
        {form->cmdTempo[1], Qt::Key_Space, [&] { return form->Tempo == 121; }, "Tempo +1"},
        {form->cmdTempo[1], Qt::Key_Return, [&] { return form->Tempo == 122; }, "Tempo +1 again"},
        {form->cmdTempo[2], Qt::Key_Enter, [&] { return form->Tempo == 112; }, "Tempo -10"},
        {form->imgSnare[1], Qt::Key_Space, [&] { return form->SnareCells[1] == FlagTrue; }, "cell on"},
        {form->imgSnare[1], Qt::Key_Return, [&] { return form->SnareCells[1] == FlagFalse; }, "cell off"},
        {form->Check2, Qt::Key_Space, [&] { return !form->Check2->isChecked(); }, "stay on top off"},
        {form->Check2, Qt::Key_Return, [&] { return form->Check2->isChecked(); }, "stay on top on"},
        {form->chkAccent, Qt::Key_Return, [&] { return form->chkAccent->isChecked(); }, "accents"},
        {form->Tap, Qt::Key_Space, [&] { return form->TapStarted == FlagTrue; }, "TAP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TabTo(c.control);
        Type(c.key);
        EXPECT_TRUE(c.done());
        // Checked for each row because Space is also the start key: on a control reached with Tab
        // it has to act on that control alone.
        EXPECT_EQ(form->Stopped, FlagTrue) << "Space pressed the control, not START";
        EXPECT_EQ(QApplication::focusWidget(), c.control) << "the control keeps the focus";
    }

    // START reached with Tab keeps the focus through START and STOP, and so does a fader, from
    // which Space starts and stops as from anywhere. From the weight, which hides while the
    // pendulum swings, the focus goes to START, which it started: never to a hidden control.
    const struct {
        QWidget* control;
        QWidget* focused;
    } starts[] = {{form->Check1, form->Check1},
                  {form->PicSlider, form->Check1},
                  {form->Fader1, form->Fader1},
                  {form->Fader2, form->Fader2}};
    for (const auto& [control, expected] : starts) {
        SCOPED_TRACE(NameOf(control).toStdString());
        QWidget* focusWhileRunning = nullptr;
        const double start = clock.Now();
        // The first wake notes where the focus went and types Space to stop. If that fails, the
        // branch after 5000 ms reports it and ends the run.
        clock.OnWake = [&](double now) {
            if (focusWhileRunning == nullptr) {
                focusWhileRunning = QApplication::focusWidget();
                Type(Qt::Key_Space);
            } else if (now > start + 5000) {
                ADD_FAILURE() << "Space did not stop";
                PressStartStop();
            }
        };
        TabTo(control);
        Type(Qt::Key_Space);
        RunFrames();
        EXPECT_EQ(form->Stopped, FlagTrue);
        EXPECT_EQ(focusWhileRunning, expected);
        // The focus has to be in the same place after the stop as during the run, so from the
        // weight it stays on START and does not go back.
        EXPECT_EQ(QApplication::focusWidget(), expected);
        EXPECT_GT(YellowAround(form.get(), expected), RingSize(expected) * 3 / 4)
            << "no frame where the focus is";
    }
}

TEST_F(ScreenReader, ArrowKeysStepTheFocusedSlider) {
    Activate();
    // Each row starts from the result of the one before. On Fader2 all four arrows change the
    // beats and leave the tempo at 119, while Page Up still adds 10 to the tempo, giving 129.
    const struct {
        QWidget* slider;
        Qt::Key key;
        int tempo;
        int beats;
    } cases[] = {
        {form->PicSlider, Qt::Key_Right, 121, 4}, {form->PicSlider, Qt::Key_Left, 120, 4},
        {form->PicSlider, Qt::Key_Left, 119, 4},  {form->Fader1, Qt::Key_Right, 120, 4},
        {form->Fader1, Qt::Key_Left, 119, 4},     {form->Fader2, Qt::Key_Right, 119, 5},
        {form->Fader2, Qt::Key_Up, 119, 6},       {form->Fader2, Qt::Key_Left, 119, 5},
        {form->Fader2, Qt::Key_Down, 119, 4},     {form->Fader2, Qt::Key_PageUp, 129, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.slider).toStdString() << " key " << c.key);
        TabTo(c.slider);
        Type(c.key);
        ExpectTempo(c.tempo);
        EXPECT_EQ(form->BeatsPerBar, c.beats);
        EXPECT_EQ(QApplication::focusWidget(), c.slider);
    }
    // At the ends of the bar the arrows stop.
    form->Fader2->ScrollTo(7);
    // Position 7 is eight beats, the most there are, so Right must change nothing; position 0
    // below is one beat, where Left must change nothing.
    TabTo(form->Fader2);
    Type(Qt::Key_Right);
    EXPECT_EQ(form->BeatsPerBar, 8);
    form->Fader2->ScrollTo(0);
    Type(Qt::Key_Left);
    EXPECT_EQ(form->BeatsPerBar, 1);
}

namespace {
// A key held down: its first press and `repeats` more that the keyboard repeats, then its release,
// to the control with the focus, as the keyboard sends them.
void Hold(Qt::Key key, int repeats) {
    // Sends repeats + 1 presses, so Hold(Key_Up, 9) moves the tempo by 10. All but the first carry
    // the auto-repeat flag. No events are processed in between, and the focus is looked up anew
    // for each press.
    for (int i = 0; i <= repeats; ++i) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), i > 0);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &release);
}
} // namespace

// A tempo set is said once the keys stop: of a held key only the last tempo, with the tempo word
// where it changed. Where a tempo slider has the focus, the screen reader says its value itself:
// only the word is said, and only when it changed.
TEST_F(ScreenReader, AHeldKeyIsSaidOnceWithTheLastTempo) {
    Activate();
    HeardAnnouncements announcements(form.get());
    // The tempo runs on from row to row: 120 + 10 = 130, still Allegro, so no word; - 15 = 115,
    // now Moderato; + 30 = 145, Allegro again; + 5 = 150 on the fader, where neither number nor
    // word is said; - 50 = 100 on the weight, where the new word alone is said. Four steps on
    // Fader2 change the beats and say nothing.
    const struct {
        QWidget* focus;
        Qt::Key key;
        int repeats;
        QStringList said;
    } cases[] = {
        {form->dummy, Qt::Key_Up, 9, {"130"}},
        {form->dummy, Qt::Key_Down, 14, {"115, Moderato"}},
        {form->dummy, Qt::Key_PageUp, 2, {"145, Allegro"}},
        {form->Fader1, Qt::Key_Right, 4, {}},
        {form->PicSlider, Qt::Key_Left, 49, {"Andante"}},
        {form->Fader2, Qt::Key_Up, 3, {}},
    };
    QStringList expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.focus).toStdString() << " key " << c.key);
        // The window's own focus holder is not a Tab stop, so it gets the focus plainly; the
        // sliders get it as Tab would give it.
        if (c.focus == form->dummy)
            c.focus->setFocus();
        else
            TabTo(c.focus);
        Hold(c.key, c.repeats);
        announcements.WaitUntilQuiet();
        expected += c.said;
        // Said() keeps everything heard since the start of the test, so the whole history is
        // compared. An extra or late announcement fails at the row where it turns up.
        EXPECT_EQ(Lines(announcements.Said()), Lines(expected));
    }
    ExpectTempo(100);
}

// START and STOP are said in the same words however they are pressed; nothing is said while it
// runs, whatever the beats show.
TEST_F(ScreenReader, StartAndStopAreSaidAndNothingWhileRunning) {
    Activate();
    HeardAnnouncements announcements(form.get());
    // The mouse row sends a press without a release, so START has to act as the button goes down.
    const std::function<void()> presses[] = {
        [&] { QTest::mousePress(form->Check1, Qt::LeftButton); },
        [&] { Type(Qt::Key_Space); },
        [&] { PressAsScreenReader(form->Check1); },
    };
    for (const auto& press : presses) {
        const double begin = clock.Now();
        bool heardStart = false;
        QStringList saidWhileRunning;
        // The first wake waits for the start to be spoken and notes what has been heard. The later
        // press is made only while the metronome runs, since at rest it would start it again.
        clock.OnWake = [&](double now) {
            if (!heardStart) {
                heardStart = true;
                announcements.WaitUntilQuiet();
                saidWhileRunning = announcements.Said();
            }
            if (now >= begin + 4000 && form->Stopped == FlagFalse)
                press();
        };
        // With the focus on the window's own holder, Space acts as the start key and not on some
        // control.
        form->dummy->setFocus();
        press();
        QCoreApplication::processEvents();
        RunFrames();
        announcements.WaitUntilQuiet();
        ASSERT_TRUE(heardStart);
        // Exactly one announcement, the stop, may be added after the first wake, although beats go
        // on until 4000 ms.
        EXPECT_EQ(saidWhileRunning.size() + 1, announcements.Said().size());
        EXPECT_EQ(saidWhileRunning.last(), "Metronom läuft");
        EXPECT_EQ(announcements.Said().last(), "Metronom steht");
    }
    // Three ways of pressing, with one start and one stop for each.
    EXPECT_EQ(announcements.Said().size(), 6);
    // The last handler refers to variables of the loop body, which no longer exist, so it is
    // removed before the clock can call it again.
    clock.OnWake = nullptr;
}
