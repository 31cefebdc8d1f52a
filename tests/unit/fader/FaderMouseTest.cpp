/*
 * Sends mouse input to a Fader and checks the value it ends up with, the Scrolling signals it
 * raised and, in places, its back image. Each case places a fresh fader in the fixture's host
 * window, then sends events straight to the widget or, in one test, through the window. The
 * expected values follow one rule: subtract the offset (15 pixels for the large knob, 5 for the
 * small), divide by the pixels per step, round to the nearest whole number with ties to even, and
 * clamp into 0 to Max. A vertical fader counts the other way, with Max at the top.
 */
#include "FaderFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds the event by hand because QTest's widget helpers take whole-pixel positions, while the
// rounding cases need points such as 11.25. Delivery through sendEvent is synchronous, so the
// fader has handled the event by the time this returns and its value can be read at once.
void Send(Fader* fader, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, fader->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(fader, &event);
}

void PressLeft(Fader* fader, QPointF at) {
    Send(fader, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}

// Qt reports a move with no changed button, so the pressed left button shows only in the set of
// held buttons.
void DragLeft(Fader* fader, QPointF at) {
    Send(fader, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}

} // namespace

using FaderMouse = FaderFixture;

// For Fader2 at x = 60 the step is 190 / 7 = 27.14 pixels, and (60 - 15) / 27.14 = 1.66 rounds to
// 2. The vertical point 11.25 lies 2.5 steps below the top, giving 80 - 2.5 = 77.5, which goes to
// the even 78, while 76.5 goes down to 76.
TEST_F(FaderMouse, PressSetsValueWhereTheKnobsMiddleMeetsThePointer) {
    struct Case {
        const char* name;
        PropertyBag bag;
        QSize size;
        QPointF at;
        int value;
    };
    // The small-knob tracks here have 2.5 pixels per step and the offset 5.
    const PropertyBag verticalSmall{{"max", 80}};
    const PropertyBag horizontalSmall{{"max", 80}, {"style", 1}};
    const Case cases[] = {
        {"Fader1 at its start", Fader1Settings(), QSize(222, 22), QPointF(15, 10), 0},
        {"Fader1 at its end", Fader1Settings(), QSize(222, 22), QPointF(205, 10), 249},
        {"Fader1 beyond its end", Fader1Settings(), QSize(222, 22), QPointF(310, 10), 249},
        {"Fader2 at 1.66 steps", Fader2Settings(), QSize(222, 22), QPointF(60, 10), 2},
        {"vertical top", verticalSmall, QSize(22, 211), QPointF(10, 5), 80},
        {"vertical bottom", verticalSmall, QSize(22, 211), QPointF(10, 205), 0},
        {"vertical 77.5 to even", verticalSmall, QSize(22, 211), QPointF(10, 11.25), 78},
        {"vertical 76.5 to even", verticalSmall, QSize(22, 211), QPointF(10, 13.75), 76},
        {"horizontal 2.5 to even", horizontalSmall, QSize(211, 22), QPointF(11.25, 10), 2},
        {"horizontal 3.5 to even", horizontalSmall, QSize(211, 22), QPointF(13.75, 10), 4},
        // (110 - 15) / (190 / 87) lands a hair below 43.5; held in single precision it is 43.5.
        {"single precision step", PropertyBag{{"max", 87}, {"style", 1}, {"butsz", 1}}, QSize(222, 22),
         QPointF(110, 10), 44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fader* fader = Place(c.bag, c.size);
        // The spy is attached after placing, so signals raised while the fader is restored and
        // sized cannot enter the count.
        QSignalSpy scrolling(fader, &Fader::Scrolling);
        PressLeft(fader, c.at);
        EXPECT_EQ(fader->Value(), c.value);
        EXPECT_EQ(scrolling.count(), 1);
    }
}

// The handler runs inside the emission, so it sees what the fader holds at that moment. Reading
// 249 rather than 387 proves that clamping comes before the signal; a listener never has to clamp
// for itself here.
TEST_F(FaderMouse, ScrollingHandlerReadsTheClampedValue) {
    Fader* fader = Place(Fader1Settings(), QSize(222, 22));
    QList<int> seen;
    QObject::connect(fader, &Fader::Scrolling, fader, [&] { seen.append(fader->Value()); });
    PressLeft(fader, QPointF(100, 10));
    DragLeft(fader, QPointF(310, 10)); // computes 387
    DragLeft(fader, QPointF(-40, 10));
    // The press gives (100 - 15) / (190 / 249) = 111.4, hence 111. The drag to -40 computes about
    // -72 and is held at 0, which puts the knob at the left edge.
    EXPECT_EQ(seen, (QList<int>{111, 249, 0}));
    EXPECT_TRUE(ShowsAt(*fader, fader->DSH(), 0, 1));
}

// All cases point at x = 205, where an accepted event would set 249, so a value still at 120 with
// an identical image shows that the event was ignored. The button that changed and the set of held
// buttons both matter: a left press does not count while the right button is already down.
TEST_F(FaderMouse, OnlyTheLeftButtonAloneMovesTheKnob) {
    struct Case {
        const char* name;
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons held;
    };
    const Case cases[] = {
        {"right press", QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton},
        {"middle press", QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton},
        {"left press with right held", QEvent::MouseButtonPress, Qt::LeftButton,
         Qt::LeftButton | Qt::RightButton},
        {"right drag", QEvent::MouseMove, Qt::NoButton, Qt::RightButton},
        {"left and right drag", QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton},
        {"move without a button", QEvent::MouseMove, Qt::NoButton, Qt::NoButton},
        {"left release", QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fader* fader = Place(Fader1Settings(), QSize(222, 22));
        const QImage before = fader->Image();
        QSignalSpy scrolling(fader, &Fader::Scrolling);
        Send(fader, c.type, QPointF(205, 10), c.button, c.held);
        EXPECT_EQ(fader->Value(), 120);
        EXPECT_EQ(fader->Image(), before);
        EXPECT_EQ(scrolling.count(), 0);
    }
}

// Three signals are expected: the press and both moves, although the second move repeats the same
// position. Once the right button joins in, nothing more counts. A move to x = 200 would have
// given 7, so the final 4 shows that it was ignored, and so was the left release there.
TEST_F(FaderMouse, EveryLeftPressAndDragStepRaisesScrolling) {
    Fader* fader = Place(Fader2Settings(), QSize(222, 22));
    QSignalSpy scrolling(fader, &Fader::Scrolling);
    QTest::mousePress(fader, Qt::LeftButton, {}, QPoint(60, 10));
    QTest::mouseMove(fader, QPoint(130, 10));
    QTest::mouseMove(fader, QPoint(130, 10));
    QTest::mousePress(fader, Qt::RightButton, {}, QPoint(200, 10));
    QTest::mouseMove(fader, QPoint(200, 10));
    QTest::mouseRelease(fader, Qt::RightButton, {}, QPoint(200, 10));
    QTest::mouseRelease(fader, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(scrolling.count(), 3);
    EXPECT_EQ(fader->Value(), 4); // (130 - 15) / (190 / 7) = 4.24
}

// Goes through the window so that Qt chooses the receiver. After a press Qt keeps sending moves to
// the pressed widget until the release, even when the pointer has left it. The fader sits at (20,
// 30), so window x = 120 is its own x = 100 and gives 111, while window x = 2 is its own -18 and
// gives 0.
TEST_F(FaderMouse, DragThroughTheWindowFollowsThePointerBeyondTheControl) {
    Fader* fader = Place(Fader1Settings(), QSize(222, 22));
    fader->move(20, 30);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    QWindow* window = host_.windowHandle();
    QSignalSpy scrolling(fader, &Fader::Scrolling);
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(20 + 100, 40));
    EXPECT_EQ(fader->Value(), 111);
    QTest::mouseMove(window, QPoint(590, 390));
    EXPECT_EQ(fader->Value(), 249);
    QTest::mouseMove(window, QPoint(2, 2));
    EXPECT_EQ(fader->Value(), 0);
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(scrolling.count(), 3);
}

// For the fine scale, y = -1000 lies 1005 pixels above the zero point of the track, about 143000
// steps beyond Max. Clamping has to happen before the number is narrowed to 16 bits, or it would
// wrap to some value inside the scale.
TEST_F(FaderMouse, PointerFarOutsideTheControlPinsTheEnds) {
    struct Case {
        const char* name;
        PropertyBag bag;
        QSize size;
        QPointF at;
        int value;
    };
    // 30000 steps on 211 pixels: a pointer a thousand pixels away maps far beyond 16 bits.
    const PropertyBag fine{{"max", 30000}};
    const Case cases[] = {
        {"far above", fine, QSize(22, 222), QPointF(10, -1000), 30000},
        {"far below", fine, QSize(22, 222), QPointF(10, 100000), 0},
        {"far right", Fader1Settings(), QSize(222, 22), QPointF(1e7, 10), 249},
        {"far left", Fader1Settings(), QSize(222, 22), QPointF(-1e7, 10), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fader* fader = Place(c.bag, c.size);
        PressLeft(fader, QPointF(10, 10));
        DragLeft(fader, c.at);
        EXPECT_EQ(fader->Value(), c.value);
    }
}

// At width 32 the division is by zero: x = 15 gives 0 / 0, which has no result, and the stored 50
// stays; x = 20 gives plus infinity and x = 5 minus infinity, which end at 100 and 0. At width 20
// a step is -12 / 100 = -0.12 pixels, so x = 18 computes -25 and ends at 0.
TEST_F(FaderMouse, TrackWithoutLengthKeepsTheValueInRange) {
    struct Case {
        const char* name;
        int width;
        double x;
        int value;
    };
    // 32 pixels leave the large knob no room: no pixel per step; 20 pixels give a negative one.
    const Case cases[] = {
        {"pointer on the only spot", 32, 15, 50},
        {"pointer right of it", 32, 20, 100},
        {"pointer left of it", 32, 5, 0},
        {"shorter than the knob", 20, 18, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fader* fader = Place(PropertyBag{{"style", 1}, {"butsz", 1}, {"value", 50}}, QSize(c.width, 22));
        PressLeft(fader, QPointF(c.x, 10));
        EXPECT_EQ(fader->Value(), c.value);
    }
}
