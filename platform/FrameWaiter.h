#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Runs an action once, as soon as the window manager has put its frame round a window, that
// is when the window's outer size is first known. Until the window is shown a window knows
// only its inside. Owned by the window; removes itself after the action.
class FrameWaiter : public QObject {
    Q_OBJECT

public:
    FrameWaiter(QWidget* window, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<void()> action_;
};
