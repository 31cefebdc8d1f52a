#pragma once

#include <QPushButton>

// A check box in push-button style that tells its handlers about every mouse button, as
// the metronome's START and TAP buttons need (a right click on TAP resets the series).
class CheckBoxButton : public QPushButton {
    Q_OBJECT

public:
    explicit CheckBoxButton(QWidget* parent = nullptr);

    // A press and release of the left button from code, as a key that stands for the button
    // gives it; a disabled button takes none, as it takes no click.
    void Press();

signals:
    // Button bits 1 left, 2 right, 4 middle; shift bits 1 shift, 2 control, 4 alt.
    void MouseDown(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
