#pragma once

#include <QObject>

class QWidget;
class QWindow;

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
    // Schedules the next tick on the clock at next_.
    void Schedule();
    // Draws a frame and asks for the next.
    void Tick();

    QWidget* window_;
    QWindow* watched_ = nullptr;
    bool running_ = false;
    // Ticks scheduled before the newest Start or Stop are dropped.
    quint64 generation_ = 0;
    double next_ = 0;
};
