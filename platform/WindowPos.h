#pragma once

class QWidget;

// Insert-after markers of the window stacking call.
constexpr int HWND_TOP = 0;
constexpr int HWND_TOPMOST = -1;
constexpr int HWND_NOTOPMOST = -2;

// Puts the window into the topmost band, out of it, or (HWND_TOP) above the ordinary
// windows, without moving or sizing it.
void SetWindowPos(QWidget* window, int insertAfter);

// True while the window is in the topmost band.
bool IsTopmost(const QWidget* window);
