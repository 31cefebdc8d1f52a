#pragma once

#include <QComboBox>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class CheckBoxButton;
class QKeyEvent;
class QWheelEvent;
class QWidget;

// Plays a metronome window from the keyboard and the mouse wheel: Space presses START/STOP,
// T presses TAP, Up and Down step the tempo by one, Page Up and Page Down by ten, and each
// notch of the wheel over a tempo display steps it by one.
//
// The keys act whatever control of the window has the focus, before that control sees
// them, except while a drop-down list is open and while the text of a combo box is being
// edited: there they choose and type as usual. A combo box's text counts as being edited
// from a click into it, a key typed into it or tabbing into it, until an item is
// chosen from its list (or the list is closed); then the keys act again.
class KeysAndWheel : public QObject {
    Q_OBJECT

public:
    // stepTempo: changes the tempo by the step given, with the rules of the tempo buttons.
    KeysAndWheel(QWidget* window, CheckBoxButton* startStop, CheckBoxButton* tap,
                 std::function<void(int)> stepTempo);

    // The wheel over `area` or any control inside it steps the tempo.
    void AddWheelArea(QWidget* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Key(QWidget* receiver, const QKeyEvent& event);
    bool Wheel(QWidget* receiver, const QWheelEvent& event);
    // Presses the button once the key event is done, so that a START runs its beat loop from
    // the event loop, as a click does, and a STOP reaches the running loop's own event
    // processing.
    static void PressLater(CheckBoxButton* button);

    QWidget* window_;
    CheckBoxButton* startStop_;
    CheckBoxButton* tap_;
    std::function<void(int)> stepTempo_;
    std::vector<QPointer<QWidget>> wheelAreas_;
    // The combo box whose list was closed last, while it still holds the focus and nothing
    // has been typed or clicked into it since.
    QPointer<QComboBox> chosenIn_;
    // Wheel movement short of a whole notch (touchpads send small deltas), in eighths of a degree.
    int wheelRest_ = 0;
};
