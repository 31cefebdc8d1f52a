#include "FrameWaiter.h"

#include <QEvent>
#include <QWidget>

FrameWaiter::FrameWaiter(QWidget* window, std::function<void()> action)
    : QObject(window), window_(window), action_(std::move(action)) {
    window_->installEventFilter(this);
}

bool FrameWaiter::eventFilter(QObject* watched, QEvent* event) {
    // The window manager's frame shows as a move of the window's inside. Until the window is
    // really framed the frame's size can be anything; a frame round the inside counts.
    const bool placed = event->type() == QEvent::Move || event->type() == QEvent::Show;
    const QRect frame = window_->frameGeometry();
    const bool framed = frame.contains(window_->geometry()) && frame != window_->geometry();
    if (watched == window_ && placed && framed) {
        window_->removeEventFilter(this);
        action_();
        deleteLater();
    }
    return QObject::eventFilter(watched, event);
}
