#include "KeysAndWheel.h"

#include "CheckBoxButton.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {
// One notch of a mouse wheel, in eighths of a degree.
constexpr int Notch = 120;

// The combo box the control is, or is part of; nullptr if none.
QComboBox* ComboOf(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (auto* combo = qobject_cast<QComboBox*>(w))
            return combo;
    return nullptr;
}

bool EntersToEdit(Qt::FocusReason reason) {
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
           reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}
} // namespace

KeysAndWheel::KeysAndWheel(QWidget* window, CheckBoxButton* startStop, CheckBoxButton* tap,
                           std::function<void(int)> stepTempo)
    : QObject(window), window_(window), startStop_(startStop), tap_(tap), stepTempo_(std::move(stepTempo)) {
    // Watching the whole application lets a key act before the control with the focus takes
    // it: a focused push button would otherwise take Space as its own click.
    qApp->installEventFilter(this);
}

void KeysAndWheel::AddWheelArea(QWidget* area) { wheelAreas_.emplace_back(area); }

bool KeysAndWheel::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr)
        return false;
    switch (event->type()) {
    case QEvent::Hide:
        // A combo box's drop-down list is a window of its own, a child of the combo box.
        if (auto* combo = widget->isWindow() ? qobject_cast<QComboBox*>(widget->parentWidget()) : nullptr;
            combo != nullptr && combo->window() == window_)
            chosenIn_ = combo;
        return false;
    case QEvent::MouseButtonPress:
        if (widget->window() == window_ && ComboOf(widget) != nullptr)
            chosenIn_ = nullptr;
        return false;
    case QEvent::FocusIn:
        // Tabbing into a combo box is going there to edit; the focus coming back from its
        // list or from another window is not.
        if (widget->window() == window_ && ComboOf(widget) != nullptr &&
            EntersToEdit(static_cast<const QFocusEvent&>(*event).reason()))
            chosenIn_ = nullptr;
        return false;
    case QEvent::KeyPress:
        return widget->window() == window_ && Key(widget, static_cast<const QKeyEvent&>(*event));
    case QEvent::Wheel:
        return widget->window() == window_ && Wheel(widget, static_cast<const QWheelEvent&>(*event));
    default:
        return false;
    }
}

bool KeysAndWheel::Key(QWidget* receiver, const QKeyEvent& event) {
    if (QApplication::activePopupWidget() != nullptr)
        return false;
    QComboBox* combo = ComboOf(receiver);
    if (combo != nullptr && combo != chosenIn_)
        return false;
    const bool plain = !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    switch (plain ? event.key() : 0) {
    case Qt::Key_Space:
        // Held down, the key is one press, as a held mouse button is.
        if (!event.isAutoRepeat())
            PressLater(startStop_);
        return true;
    case Qt::Key_T:
        if (!event.isAutoRepeat())
            PressLater(tap_);
        return true;
    case Qt::Key_Up:
        stepTempo_(+1);
        return true;
    case Qt::Key_Down:
        stepTempo_(-1);
        return true;
    case Qt::Key_PageUp:
        stepTempo_(+10);
        return true;
    case Qt::Key_PageDown:
        stepTempo_(-10);
        return true;
    default:
        // Any other key in a list whose item was just chosen starts editing its text.
        if (combo != nullptr)
            chosenIn_ = nullptr;
        return false;
    }
}

bool KeysAndWheel::Wheel(QWidget* receiver, const QWheelEvent& event) {
    const bool over =
        std::any_of(wheelAreas_.begin(), wheelAreas_.end(), [receiver](const QPointer<QWidget>& area) {
            return area != nullptr && (area == receiver || area->isAncestorOf(receiver));
        });
    if (!over)
        return false;
    const int delta = event.angleDelta().y();
    // Turning back forgets a part notch the other way.
    if ((wheelRest_ > 0 && delta < 0) || (wheelRest_ < 0 && delta > 0))
        wheelRest_ = 0;
    wheelRest_ += delta;
    const int notches = wheelRest_ / Notch;
    wheelRest_ -= notches * Notch;
    for (int i = 0; i < std::abs(notches); ++i)
        stepTempo_(notches > 0 ? +1 : -1);
    return true;
}

void KeysAndWheel::PressLater(CheckBoxButton* button) {
    QMetaObject::invokeMethod(button, &CheckBoxButton::Press, Qt::QueuedConnection);
}
