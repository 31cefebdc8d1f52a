#pragma once

#include "Clock.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <memory>

class QWidget;

// Asks for the frames of an animation at the screen's pace, from the event loop.
//
// Where the platform paces a window's updates by the display (Wayland's frame callbacks), a
// frame comes with each update the window is given. Elsewhere frames come on the clock at every
// refresh of the screen, on deadlines counted from the start, so that a late frame does not
// push the later ones back. While the window cannot be seen (hidden, minimised) nothing is to
// be drawn, but the animation still ticks a few times a second for what it does besides
// drawing.
class FrameTicker : public QObject {
    Q_OBJECT

public:
    explicit FrameTicker(QWidget* window);

    // UI thread only.
    void Start();
    void Stop();
    bool Running() const { return running_; }

    // Milliseconds from frame to frame on the window's screen: one refresh, at least 30 a
    // second.
    double FramePeriod() const;

signals:
    // A frame, to be drawn for clock time `moment`, when the screen will show it; `seen`:
    // whether the window shows what is drawn.
    void Frame(double moment, bool seen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Seen() const;
    // Whether update requests come at the display's pace on this platform.
    static bool DisplayPaced();
    void Watch();
    // Sets the timer to wake at next_.
    void Schedule();
    // Draws a frame and asks for the next.
    void Tick();

    QWidget* window_;
    QPointer<QWindow> watched_;
    // The one wake-up on the clock: the next frame, or where the display paces the frames, the
    // stand-in for one that does not come. Made at the first Start, on the clock in use then.
    std::unique_ptr<ClockTimer> timer_;
    bool running_ = false;
    // Set by Start: a frame that started the ticker again leaves what comes next to that start.
    bool restarted_ = false;
    double next_ = 0;
};
