#include "SontevaFixture.h"

#include <QApplication>

namespace {

struct DragCase {
    Qt::MouseButton button;
    QPoint travel;
    int steps;
};

} // namespace

// Where the window system does not move the window (Qt's offscreen platform here, mutter for a
// drag with the right or the middle button), the window follows the pointer itself.
class WindowDrag : public SontevaFixture {
protected:
    // Presses the button at `at` on the picture, moves the pointer by `travel` on the screen in
    // `steps` moves, releases it and moves the pointer on by as much again with no button held;
    // returns how far the window moved.
    QPoint Drag(QPointF at, Qt::MouseButton button, QPoint travel, int steps) {
        const QPoint before = form->pos();
        const QPointF pressed = form->PicMet->mapToGlobal(at);
        SendMouse(form->PicMet, QEvent::MouseButtonPress, at, button, button, pressed);
        QPointF pointer = pressed;
        for (int step = 1; step <= steps; ++step) {
            pointer = pressed + QPointF(travel) * step / steps;
            SendMouse(form->PicMet, QEvent::MouseMove, form->PicMet->mapFromGlobal(pointer), Qt::NoButton,
                      button, pointer);
            QApplication::processEvents();
        }
        SendMouse(form->PicMet, QEvent::MouseButtonRelease, form->PicMet->mapFromGlobal(pointer), button,
                  Qt::NoButton, pointer);
        pointer += QPointF(travel);
        SendMouse(form->PicMet, QEvent::MouseMove, form->PicMet->mapFromGlobal(pointer), Qt::NoButton,
                  Qt::NoButton, pointer);
        QApplication::processEvents();
        return form->pos() - before;
    }
};

TEST_F(WindowDrag, EveryButtonMovesTheWindowByThePointersWholeTravel) {
    const DragCase cases[] = {
        {Qt::LeftButton, {200, 100}, 20},  {Qt::LeftButton, {-80, -40}, 5},   {Qt::LeftButton, {7, 3}, 1},
        {Qt::RightButton, {-60, -30}, 10}, {Qt::MiddleButton, {30, -20}, 10},
    };
    for (const DragCase& c : cases)
        EXPECT_EQ(Drag({40, 300}, c.button, c.travel, c.steps), c.travel) << c.button << " in " << c.steps;
}

// A press on a control of the picture that reaches the picture too (the weight here) grabs no
// window.
TEST_F(WindowDrag, APressOnAControlOfThePictureMovesNoWindow) {
    EXPECT_EQ(Drag(QRectF(form->PicSlider->geometry()).center(), Qt::RightButton, {50, 40}, 5), QPoint(0, 0));
}
