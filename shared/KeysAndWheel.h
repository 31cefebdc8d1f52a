#pragma once

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

class CheckBoxButton;
class QFocusFrame;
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
//
// A control reached with Tab shows a frame around it and keeps the focus: Space and Return
// press the button or cell it is, and the arrow keys step the slider it is. A click anywhere in
// the window ends that, as a click hands the focus back to the window.
class KeysAndWheel : public QObject {
    Q_OBJECT

public:
    // stepTempo: changes the tempo by the step given, with the rules of the tempo buttons.
    KeysAndWheel(QWidget* window, CheckBoxButton* startStop, CheckBoxButton* tap,
                 std::function<void(int)> stepTempo);

    // The wheel over `area` or any control inside it steps the tempo.
    void AddWheelArea(QWidget* area);
    // `slider` takes the focus by Tab; focused, the arrow keys step it: right and up by +1, left
    // and down by -1. Without `step` the slider is one of the tempo and steps the tempo.
    void AddSlider(QWidget* slider, std::function<void(int)> step = {});
    // Whether the control with the focus was reached with Tab (or Shift+Tab) and has not been
    // clicked since.
    bool FocusFromKeyboard() const;
    // Whether the control with the focus is a slider of the tempo.
    bool FocusOnTempoSlider() const;
    // What was clicked last in the window, since the focus last moved by Tab; nullptr if nothing.
    QWidget* Clicked() const;

    // Presses the button once the current event is done, as a click does: START and STOP run
    // from the event loop, not inside the key's delivery through the application-wide filter.
    static void PressLater(CheckBoxButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Key(QWidget* receiver, const QKeyEvent& event);
    bool Wheel(QWidget* receiver, const QWheelEvent& event);
    // Space or Return on a control reached with Tab: presses it when it is a button or a cell.
    bool PressFocused(QWidget* receiver, bool autoRepeat);
    // Where the focus went: a control reached with Tab gets the frame, any other loses it.
    void FocusArrived(QWidget* receiver, Qt::FocusReason reason);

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
    std::map<QWidget*, std::function<void(int)>> sliders_;
    std::vector<QWidget*> tempoSliders_;
    QPointer<QWidget> clicked_;
    // When clicked_ was pressed.
    quint64 clickedAt_ = 0;
    // The control reached with Tab, while it keeps the focus.
    QPointer<QWidget> tabbedTo_;
    QFocusFrame* focusFrame_;
};
