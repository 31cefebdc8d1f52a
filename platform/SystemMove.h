#pragma once

#include <QPoint>
#include <QPointF>

class QWidget;

// Hands a drag of the window to the window system, which then moves the window by the
// pointer's travel from pointerAt until the held button is released. pointerAt: where the
// pointer is on the screen as the request goes out (the window already follows it there);
// button: the held buttons' bits, 1 left, 2 right, 4 middle. Nothing happens where the window
// system does not move windows for programs (the offscreen platform, an X11 server without a
// window manager that offers it), and a window system may refuse a request for some buttons:
// either way the moves of the drag go on reaching the program, which moves the window itself.
void StartSystemMove(QWidget* window, QPointF pointerAt, int button);

// Whether the window system still sees the button held (its bits as above, any one of them
// counts). A window system that took a drag over keeps the button's release to itself: the
// program, not told, goes on believing the button held once the pointer is back over it.
// Where the window system is not asked (other than X11), true.
bool ButtonStillHeld(int button);

// A point on the screen in the window system's own pixels, which count at the density of the
// screen that holds the point: every screen's top-left corner is the same in both, and from
// there the distances scale by that screen's device pixel ratio. A point on no screen counts at
// the primary screen's density.
QPoint ToScreenPixels(QPointF point);
