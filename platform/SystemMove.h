#pragma once

#include <QPointF>

class QWidget;

// Hands a drag of the window to the window system, which then moves the window with the
// pointer until the held button is released. pressedAt: where the button went down, on the
// screen; button: the held buttons' bits, 1 left, 2 right, 4 middle. False where the window
// system does not move windows for programs (the offscreen platform, an X11 server without a
// window manager that offers it): the caller then moves the window itself.
bool StartSystemMove(QWidget* window, QPointF pressedAt, int button);
