/*
 * Checks that every way of setting the tempo leaves the whole window in agreement: dragging the
 * weight, tapping, the four buttons and the fader. The weight's position and the tempo are tied by
 * a scale of 12 to 11, rounded to whole pixels, and most tests finish in ExpectTempoEverywhere,
 * which compares all the places that show or use the tempo. The window starts at tempo 120 with
 * the weight at 131, and several expectations build on that.
 */
#include "SontevaFixture.h"

#include <QTest>
#include <cmath>

using Sonteva::frmMetronom;

namespace {
// The way back from position to tempo. For 131 it gives -0.05 + 120.07 = 120.02, hence 120; for
// 296 it gives 271.26, hence 271.
double TempoOfTop(double top) {
    return std::nearbyint(-0.05 + 0.9166 * top);
}
} // namespace

// Adds helpers for mouse input and for the common check to the fixture. DragWeight moves the
// weight relative to where it stands, so successive drags add up. Tap sets the clock before
// pressing, since a series is measured by the times of its presses; a right-button tap clears the
// series.
class Tempo : public SontevaFixture {
protected:
    // A drag of the weight by `dy` pixels with the given buttons held.
    void DragWeight(double dy, Qt::MouseButtons buttons = Qt::LeftButton) {
        // With both buttons held the left one is reported as pressed, and the right one shows up
        // only in the set of held buttons.
        const Qt::MouseButton pressed = buttons.testFlag(Qt::LeftButton) ? Qt::LeftButton : Qt::RightButton;
        SendMouse(form->PicSlider, QEvent::MouseButtonPress, {16, 10}, pressed, buttons);
        SendMouse(form->PicSlider, QEvent::MouseMove, {16, 10 + dy}, Qt::NoButton, buttons);
        SendMouse(form->PicSlider, QEvent::MouseButtonRelease, {16, 10 + dy}, pressed, Qt::NoButton);
    }
    // Everything that shows or carries the tempo agrees with `tempo` and the weight's `top`.
    void ExpectTempoEverywhere(int tempo, double top) {
        EXPECT_DOUBLE_EQ(form->SliderTop, top);
        EXPECT_EQ(form->PicSlider->y(), std::lround(top));
        // At tempo 120 the weight stands at 131, which gives a radius of 334 - 131 = 203, and the
        // swing reaches sin(pi / 7) times that, about 88.
        EXPECT_DOUBLE_EQ(form->WeightRadius, 334 - top);
        EXPECT_DOUBLE_EQ(form->WeightAmplitude, std::sin(3.14159265358979 / 7) * (334 - top));
        EXPECT_DOUBLE_EQ(form->BeatInterval(), 60000.0 / tempo) << "the weight beats the tempo shown";
        EXPECT_EQ(form->Tempo, tempo);
        EXPECT_EQ(form->lblBPM->text(), QString::number(tempo));
        EXPECT_EQ(form->lblTempo->text(), frmMetronom::Tempowort(static_cast<qint16>(tempo)));
        // The knob counts from 0, so tempo 120 is knob 119; from 250 upwards it stays at 249.
        EXPECT_EQ(form->Fader1->Value(), std::min(tempo - 1, 249));
    }
    void Tap(double at, Qt::MouseButton button = Qt::LeftButton) {
        clock.Set(at);
        QTest::mousePress(form->Tap, button);
        QTest::mouseRelease(form->Tap, button);
    }
};

TEST_F(Tempo, ScaleFromWeightToTempoAndBack) {
    // Position is tempo * 12 / 11, rounded: 27 gives 29.45, so 29, and 28 gives 30.55, so 31. The
    // rows include both ends of the table, 22 and 275.
    const std::pair<int, int> rows[] = {{22, 24},   {27, 29},   {28, 31},   {38, 41},   {39, 43},
                                        {60, 65},   {100, 109}, {120, 131}, {121, 132}, {200, 218},
                                        {250, 273}, {271, 296}, {272, 297}, {275, 300}};
    for (const auto& [tempo, top] : rows) {
        form->GetSldrTop(tempo);
        EXPECT_DOUBLE_EQ(form->SliderTop, top) << tempo;
        EXPECT_EQ(form->PicSlider->y(), top) << tempo;
    }
    // Every row of the table gives back its tempo through the weight's scale.
    for (int tempo = 22; tempo <= 275; ++tempo) {
        form->GetSldrTop(tempo);
        EXPECT_EQ(TempoOfTop(form->SliderTop), tempo);
        // The weight beats exactly the tempo it shows.
        EXPECT_DOUBLE_EQ(form->BeatInterval(), 60000.0 / tempo) << tempo;
    }
}

TEST_F(Tempo, TempoOutsideTheTableLeavesTheWeightButRecomputesTheSwing) {
    form->GetSldrTop(130);
    const double radius = form->WeightRadius, reach = form->WeightAmplitude, rate = form->PhaseRate;
    // One step below the table, one above it, and a fraction that lies within its range but
    // matches no row.
    for (double bpm : {21.0, 276.0, 120.5}) {
        form->GetSldrTop(130);
        // Zeroed so that the old values can only come back by being computed again from the
        // unchanged position 142.
        form->WeightRadius = 0;
        form->WeightAmplitude = 0;
        form->PhaseRate = 0;
        form->GetSldrTop(bpm);
        EXPECT_DOUBLE_EQ(form->SliderTop, 142) << bpm;
        EXPECT_DOUBLE_EQ(form->WeightRadius, radius) << bpm;
        EXPECT_DOUBLE_EQ(form->WeightAmplitude, reach) << bpm;
        EXPECT_DOUBLE_EQ(form->PhaseRate, rate) << bpm;
    }
}

TEST_F(Tempo, Round2RoundsToTwoDecimals) {
    const std::pair<double, double> cases[] = {
        {120.3, 120.3},    {120.456, 120.46}, {120.7, 120.7}, {120.004, 120},   {119.996, 120},
        {117.647, 117.65}, {120, 120},        {0, 0},         {99.995001, 100}, {60000.0 / 510, 117.65}};
    for (const auto& [number, expected] : cases) {
        // Round2 also writes its result into its argument, so it needs a variable that may change.
        double value = number;
        EXPECT_DOUBLE_EQ(frmMetronom::Round2(value), expected) << number;
        EXPECT_DOUBLE_EQ(value, expected) << "left in the argument: " << number;
    }
}

TEST_F(Tempo, DraggingTheWeightSetsEverythingThatShowsTheTempo) {
    const struct {
        double move;
        double top;
    } moves[] = {{-107, 24}, {272, 296}, {-165, 131}, {143, 274}};
    for (const auto& m : moves) {
        DragWeight(m.move);
        ExpectTempoEverywhere(static_cast<int>(TempoOfTop(m.top)), m.top);
    }
    EXPECT_EQ(form->Fader1->Value(), 249) << "tempo 251 and up leaves the knob at its right end";
    EXPECT_EQ(form->lblBPM->text(), "251");
}

TEST_F(Tempo, WeightMovesBeyondItsLimitsAreRejectedNotClamped) {
    DragWeight(26 - 131);
    ASSERT_DOUBLE_EQ(form->SliderTop, 26);
    // This would lead to 21. The weight stays at 26 instead of going to the lowest allowed
    // position, so a rejected move changes nothing.
    DragWeight(-5);
    EXPECT_DOUBLE_EQ(form->SliderTop, 26);
    DragWeight(296 - 26);
    ASSERT_DOUBLE_EQ(form->SliderTop, 296);
    // Dragging ends at 296, tempo 271, although GetSldrTop can place the weight as far as 300.
    DragWeight(1);
    EXPECT_DOUBLE_EQ(form->SliderTop, 296);
    ExpectTempoEverywhere(271, 296);
}

TEST_F(Tempo, OnlyTheLeftButtonAloneAtRestDragsTheWeight) {
    DragWeight(40, Qt::RightButton);
    EXPECT_DOUBLE_EQ(form->SliderTop, 131);
    DragWeight(40, Qt::LeftButton | Qt::RightButton);
    EXPECT_DOUBLE_EQ(form->SliderTop, 131);
    // Set by hand, so the form counts as running without any frames being run.
    form->Stopped = FlagFalse;
    DragWeight(40);
    EXPECT_DOUBLE_EQ(form->SliderTop, 131);
}

TEST_F(Tempo, TapSeriesSetsTheAverageTempoAndMovesTheWeight) {
    Tap(0, Qt::RightButton);
    struct Press {
        double at;
        const char* label1;
        bool slower, faster;
        int tempo;
        double top;
    };
    const Press presses[] = {
        {10000, "120", false, true, 120, 131}, // the first press only starts the clock: nothing changes
        {10500, "120", false, true, 120, 131}, // 120
        {11000, "120", true, true, 120, 131},  // 120, 120: both trend marks
        {11510, "118", true, false, 119, 130}, // 117.65: slower; (120 + 120 + 117.65) / 3 = 119.22
    };
    form->Tempo = 100; // the tap replaces whatever the tempo number was
    for (const Press& p : presses) {
        Tap(p.at);
        EXPECT_TRUE(form->Label1->isVisible()) << p.at;
        // The first press is left out because it measures no interval, and Tempo still holds the
        // 100 set above, which would fail the check.
        if (p.at > 10000) {
            EXPECT_EQ(form->Label1->text(), p.label1) << p.at;
            EXPECT_EQ(form->Label2->isVisible(), p.slower) << p.at;
            EXPECT_EQ(form->Label3->isVisible(), p.faster) << p.at;
            ExpectTempoEverywhere(p.tempo, p.top);
        }
    }
    // Four presses make three intervals.
    EXPECT_EQ(form->List1->count(), 3);
    EXPECT_EQ(form->Text2->text(), "0");
    // Read through the locale because the list may show a decimal comma.
    EXPECT_DOUBLE_EQ(QLocale().toDouble(form->List1->item(2)->text()), 117.65);
}

TEST_F(Tempo, TapsOutsideTheWeightsScaleTakeTheNearestEnd) {
    struct Case {
        double apart;
        int tempo;
        double top;
    };
    // 300 and 20 per minute lie beyond the scale: the metronome takes its nearest end and
    // says so, rather than showing a tempo it does not play.
    for (const Case& c : {Case{200, 275, 300}, Case{3000, 22, 24}, Case{750, 80, 87}}) {
        Tap(0, Qt::RightButton);
        for (int i = 0; i < 4; ++i)
            Tap(50000 + i * c.apart);
        ExpectTempoEverywhere(c.tempo, c.top);
    }
}

TEST_F(Tempo, TapsTooCloseTogetherAddNothing) {
    Tap(0, Qt::RightButton);
    Tap(20000);
    // A gap of 60 ms would mean 1000 beats per minute. It is not listed or averaged, yet the mark
    // for faster appears.
    Tap(20060);
    EXPECT_EQ(form->List1->count(), 0);
    EXPECT_EQ(form->Label1->text(), "0");
    EXPECT_TRUE(form->Label3->isVisible());
    EXPECT_FALSE(form->Label2->isVisible());
    ExpectTempoEverywhere(120, 131);
    // The too-early press still counts as the last one.
    Tap(20560);
    EXPECT_EQ(form->Label1->text(), "120");
}

TEST_F(Tempo, RightClickAndStartEndTheTapSeries) {
    Tap(1000);
    Tap(1500);
    EXPECT_EQ(form->TapStarted, FlagTrue);
    Tap(1600, Qt::RightButton);
    EXPECT_EQ(form->TapStarted, FlagFalse);
    EXPECT_EQ(form->List1->count(), 0);
    EXPECT_FALSE(form->Label1->isVisible());
    EXPECT_EQ(form->lblBPM->text(), "120") << "a reset keeps the tempo";
    Tap(2000);
    Tap(2400);
    EXPECT_EQ(form->List1->count(), 1);
    // START does not return until the metronome stops, so the hook presses STOP at the first
    // frame.
    clock.OnWake = [&](double) { PressStartStop(); };
    PressStartStop();
    clock.OnWake = nullptr;
    EXPECT_EQ(form->List1->count(), 0);
    EXPECT_EQ(form->TapStarted, FlagFalse);
    EXPECT_EQ(form->TapLastTime, 0);
}

TEST_F(Tempo, TempoButtonsAtRestMoveTheWeightToo) {
    struct Case {
        int from;
        int button;
        int expected;
    };
    // Buttons 0 and 1 change the tempo by 1 down and up, 2 and 3 by 10. At the lower end the
    // result is held at 22: 30 - 10 = 20 becomes 22.
    const Case cases[] = {
        {120, 1, 121}, {120, 0, 119}, {120, 3, 130}, {120, 2, 110},
        {250, 1, 251}, {245, 3, 255}, {22, 0, 22},   {30, 2, 22}, // the weight's scale starts at 22
    };
    for (const Case& c : cases) {
        // Weight and number are both set, so that they agree before the click.
        form->GetSldrTop(c.from);
        form->Tempo = static_cast<qint16>(c.from);
        QTest::mouseClick(form->cmdTempo[c.button], Qt::LeftButton);
        ExpectTempoEverywhere(c.expected, std::nearbyint(c.expected * 12.0 / 11.0));
        EXPECT_EQ(form->focusWidget(), form->dummy);
    }
}

TEST_F(Tempo, TempoFaderAtRestSetsTheTempoAndTheWeight) {
    // Tempo is knob + 1. Knob 0 would mean 1 and is raised to 22, and the common check then
    // expects the knob itself to have moved to 21.
    const std::pair<int, int> cases[] = {{119, 120}, {199, 200}, {249, 250}, {0, 22}};
    for (const auto& [knob, tempo] : cases) {
        form->Fader1->setValue(knob);
        emit form->Fader1->Scrolling();
        ExpectTempoEverywhere(tempo, std::nearbyint(tempo * 12.0 / 11.0));
    }
}

TEST_F(Tempo, TempoFaderDraggedWithTheMouse) {
    // Pressing the knob's track at its right end: 250, "Prestissimo".
    SendMouse(form->Fader1, QEvent::MouseButtonPress, {205, 10}, Qt::LeftButton, Qt::LeftButton);
    ExpectTempoEverywhere(250, 273);
}
