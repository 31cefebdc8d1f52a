/*
 * Checks what a screen reader gets from the plain window through Qt's accessibility interfaces:
 * the tree of controls, the tempo as a value, names, focus and announcements. Changes go in
 * through the same interfaces or the keyboard, and ExpectTempo() then confirms that weight, beat,
 * display and spoken name agree. Runs are ended from clock.OnWake, as the frames block until the
 * metronome stops. Tests that type keys first wait until the window is active, since the focus
 * depends on it.
 */
#include "AccessibleTree.h"
#include "HeardAnnouncements.h"
#include "PlainFixture.h"
#include "Sounded.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <cmath>

namespace {
// The inverse of the tempo shown for a place: 120 * 12 / 11 = 130.9 gives 131, 22 gives 24 and 275
// gives 300. Elevenths never end in exactly one half, so the rounding of ties does not matter.
double TopOf(int tempo) {
    return std::nearbyint(tempo * 12.0 / 11.0);
}

// Pads to three places as the display does: 22 becomes 022.
QString Digits(int tempo) {
    return QStringLiteral("%1").arg(tempo, 3, 10, QLatin1Char('0'));
}
} // namespace

class PlainScreenReader : public PlainMetronome {
protected:
    // One tempo has to show in every place at once. For 90 the top is 98, the interval 666.67 ms
    // and the display 090, while the name a screen reader gets is 90 without the zero.
    void ExpectTempo(int tempo) {
        EXPECT_DOUBLE_EQ(form->SliderTop, TopOf(tempo));
        EXPECT_EQ(form->PicSlider->y(), TopOf(tempo));
        EXPECT_DOUBLE_EQ(form->BeatInterval(), 60000.0 / tempo);
        EXPECT_EQ(*form->picBPM->hDC(), Printed(Digits(tempo)));
        EXPECT_EQ(Accessible(form->picBPM)->text(QAccessible::Name), QString::number(tempo));
    }
};

TEST_F(PlainScreenReader, EveryControlHasItsRoleNameAndStateOrValue) {
    // Two spaces of indent stand for one level of the tree. The whole list is compared, so a
    // control that is added, renamed or moved has to be entered here too.
    const QStringList expected = {
        "Window \"Tiktavo Metronom\"",
        "  Pane \"Metronom\"",
        "    ComboBox \"Klack\"",
        "    CheckBox \"immer im Vordergrund\" checked",
        "    Slider \"Tempo\" = 120 (22..275 by 1)",
        "    Graphic \"Schlaglampe links\"",
        "    StaticText \"120\"",
        "    Graphic \"Schlaglampe rechts\"",
        "    StaticText \"<\" hidden",
        "    StaticText \"120\" hidden",
        "    StaticText \">\" hidden",
        "    Button \"START\" unchecked",
        "    Button \"TAP\"",
    };
    EXPECT_EQ(Lines(AccessibleTree(form.get())), Lines(expected));
    EXPECT_TRUE(Accessible(form.get())->text(QAccessible::Description).contains("Leertaste"));
}

TEST_F(PlainScreenReader, TheWeightsValueSetsTheTempoAtRest) {
    QAccessibleValueInterface* weight = Accessible(form->PicSlider)->valueInterface();
    ASSERT_NE(weight, nullptr);
    const struct {
        double set;
        // Values outside 22 to 275 end at the nearer limit, and 99.5 becomes 100. The cases share
        // one window, so each starts from the tempo the one before left.
        int tempo;
    } cases[] = {{90, 90}, {275, 275}, {22, 22}, {10, 22}, {400, 275}, {99.5, 100}, {120, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set);
        weight->setCurrentValue(c.set);
        EXPECT_EQ(weight->currentValue().toInt(), c.tempo);
        ExpectTempo(c.tempo);
    }
}

TEST_F(PlainScreenReader, TheWeightsValueWhileRunningChangesTheBeat) {
    QAccessibleValueInterface* weight = Accessible(form->PicSlider)->valueInterface();
    ASSERT_NE(weight, nullptr);
    const double start = clock.Now();
    bool set = false;
    QString shownAfter;
    clock.OnWake = [&](double now) {
        // 1250 ms lies between the beats at 1000 and 1500, so the change comes in the middle of a
        // gap.
        if (!set && now >= start + 1250) {
            set = true;
            weight->setCurrentValue(90);
        }
        // By 2500 ms at least one full gap at the new tempo has passed, so the display can show
        // 90.
        if (set && now >= start + 2500 && shownAfter.isEmpty())
            shownAfter = Accessible(form->picBPM)->text(QAccessible::Name);
        if (now >= start + 8000)
            ReleaseStartStop();
    };
    ReleaseStartStop();
    ASSERT_TRUE(set);
    EXPECT_EQ(shownAfter, "90") << "the display a screen reader reads";
    const std::vector<qint64> frames = StartFramesAfter(Sounded(), start);
    // Two beats at the old tempo, the one after the change and nine more at 666.67 ms fit into
    // 8000 ms.
    ASSERT_GE(frames.size(), 12u);
    EXPECT_EQ(frames[1] - frames[0], 22050) << "500 ms before";
    // At 90 a beat lasts 44100 * 60 / 90 = 29400 frames. The gap from the second to the third beat
    // holds the change and is left unchecked; the later ones may be off by one frame through
    // rounding.
    for (std::size_t i = 3; i < frames.size(); ++i)
        EXPECT_NEAR(static_cast<double>(frames[i] - frames[i - 1]), 29400, 1) << i;
    ExpectTempo(90);
}

TEST_F(PlainScreenReader, StartIsAToggleAndTabVisitsEveryControl) {
    QAccessibleInterface* start = Accessible(form->Check1);
    bool checked = false;
    QString name;
    clock.OnWake = [&](double) {
        // An empty name marks the first wake. The second press, made from here, is what ends the
        // run; without it RunFrames() would not return.
        if (name.isEmpty()) {
            name = start->text(QAccessible::Name);
            checked = start->state().checked;
            PressAsScreenReader(form->Check1);
        }
    };
    PressAsScreenReader(form->Check1);
    // Waiting events are handled first, because RunFrames() goes on only while the metronome is
    // already running.
    QCoreApplication::processEvents();
    RunFrames();
    EXPECT_EQ(name, "STOP");
    EXPECT_TRUE(checked);
    EXPECT_EQ(form->Stopped, FlagTrue);
    EXPECT_EQ(start->text(QAccessible::Name), "START");
    EXPECT_FALSE(start->state().checked);

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->dummy->setFocus();
    QStringList visited;
    // Six steps for five controls: the last one has to come round to the first again, which shows
    // that `dummy` is not on the way.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // When the focus is in a child of the combo box, the box itself carries the name.
        if (auto* combo = qobject_cast<QComboBox*>(focus->parentWidget()))
            focus = combo;
        visited.append(Accessible(focus)->text(QAccessible::Name));
    }
    EXPECT_EQ(Lines(visited), Lines({"Klack", "immer im Vordergrund", "Tempo", "START", "TAP", "Klack"}));

    // The arrows step the weight reached with Tab, right and up faster.
    form->PicSlider->setFocus(Qt::TabFocusReason);
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Up})
        QTest::keyClick(form->PicSlider, key);
    // From 120: two steps up with Right, one down with Left and one up with Up give 122.
    ExpectTempo(122);
}

// Space from a control reached with Tab presses it where it is a button or a box, and starts and
// stops from anywhere else; the focus stays on a control a screen reader names, never on a
// hidden one. The weight hides while the pendulum swings: START, which it started, takes it.
TEST_F(PlainScreenReader, SpaceLeavesTheFocusOnANamedControl) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const struct {
        QWidget* control;
        QWidget* focused;
        bool starts;
    } cases[] = {
        {form->Check1, form->Check1, true},
        {form->PicSlider, form->Check1, true},
        {form->Tap, form->Tap, false},
        {form->Check2, form->Check2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Accessible(c.control)->text(QAccessible::Name).toStdString());
        QWidget* focusWhileRunning = nullptr;
        clock.OnWake = [&](double) {
            // The first wake notes the focus and presses Space there, which has to stop the run.
            // For the controls that start nothing no frame runs, so the pointer stays null, and
            // that is what the check below expects.
            if (focusWhileRunning == nullptr) {
                focusWhileRunning = QApplication::focusWidget();
                QTest::keyClick(focusWhileRunning, Qt::Key_Space);
                QCoreApplication::processEvents();
            }
        };
        c.control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c.control, Qt::Key_Space);
        QCoreApplication::processEvents();
        RunFrames();
        EXPECT_EQ(form->Stopped, FlagTrue);
        EXPECT_EQ(focusWhileRunning, c.starts ? c.focused : nullptr);
        EXPECT_EQ(QApplication::focusWidget(), c.focused);
        EXPECT_FALSE(Accessible(QApplication::focusWidget())->text(QAccessible::Name).isEmpty());
    }
    clock.OnWake = nullptr;
}

// Of a held key only the last tempo is said, once; where the weight has the focus the screen
// reader says its value itself, and the window says nothing more.
TEST_F(PlainScreenReader, AHeldKeyIsSaidOnceWithTheLastTempo) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    HeardAnnouncements announcements(form.get());
    const struct {
        QWidget* focus;
        Qt::Key key;
        int presses;
        QStringList said;
    } cases[] = {
        {form->dummy, Qt::Key_Up, 10, {"130"}},
        {form->PicSlider, Qt::Key_Up, 5, {}},
        {form->dummy, Qt::Key_PageDown, 2, {"115"}},
    };
    QStringList expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        // The reason matters: Space and the announcements depend on whether a control was reached
        // with Tab, and `dummy` never is.
        c.focus->setFocus(c.focus == form->dummy ? Qt::OtherFocusReason : Qt::TabFocusReason);
        for (int i = 0; i < c.presses; ++i) {
            // The first press is a real one and the others are marked as repeats, with no release
            // between them, as a held key sends them.
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString(), i > 0);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
        // The announcement comes with a delay. The tempo runs 120, 130, 135, 115: ten steps up,
        // five up in silence, then two pages of ten down.
        announcements.WaitUntilQuiet();
        expected += c.said;
        EXPECT_EQ(Lines(announcements.Said()), Lines(expected));
    }
    ExpectTempo(115);
}
