#include "WindowPos.h"

#include <QWidget>
#include <QWindow>

namespace {
void SetStaysOnTop(QWidget* window, bool on) {
    // On a window that exists, change the native window's flag: changing the widget's own
    // flags would recreate the window and hide it.
    if (QWindow* handle = window->windowHandle()) {
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
        window->overrideWindowFlags(handle->flags());
    } else {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    }
}
} // namespace

void SetWindowPos(QWidget* window, int insertAfter) {
    if (insertAfter == HWND_TOPMOST)
        SetStaysOnTop(window, true);
    else if (insertAfter == HWND_NOTOPMOST)
        SetStaysOnTop(window, false);
    else
        window->raise();
}

bool IsTopmost(const QWidget* window) { return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
