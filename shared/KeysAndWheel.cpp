#include "KeysAndWheel.h"

#include "CheckBoxButton.h"
#include "Image.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QMouseEvent>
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

bool ByTab(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
}

// The focus coming back from another window or from a drop-down list leaves it where it was.
bool Returns(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}
} // namespace

KeysAndWheel::KeysAndWheel(QWidget* window, CheckBoxButton* startStop, CheckBoxButton* tap,
                           std::function<void(int)> stepTempo)
    : QObject(window), window_(window), startStop_(startStop), tap_(tap), stepTempo_(std::move(stepTempo)),
      focusFrame_(new QFocusFrame(window)) {
    // Watching the whole application lets a key act before the control with the focus takes
    // it: a focused push button would otherwise take Space as its own click.
    qApp->installEventFilter(this);
    // Yellow shows on the black window and on every control in it.
    QPalette palette = focusFrame_->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 0));
    focusFrame_->setPalette(palette);
    focusFrame_->hide();
}

void KeysAndWheel::AddWheelArea(QWidget* area) {
    wheelAreas_.emplace_back(area);
}

void KeysAndWheel::AddSlider(QWidget* slider, std::function<void(int)> step) {
    if (!step)
        tempoSliders_.push_back(slider);
    sliders_[slider] = step ? std::move(step) : stepTempo_;
    slider->setFocusPolicy(Qt::TabFocus);
}

bool KeysAndWheel::FocusFromKeyboard() const {
    return tabbedTo_ != nullptr && tabbedTo_ == QApplication::focusWidget();
}

bool KeysAndWheel::FocusOnTempoSlider() const {
    return std::find(tempoSliders_.begin(), tempoSliders_.end(), QApplication::focusWidget()) !=
           tempoSliders_.end();
}

QWidget* KeysAndWheel::Clicked() const {
    return clicked_;
}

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
        if (widget->window() == window_) {
            if (ComboOf(widget) != nullptr)
                chosenIn_ = nullptr;
            tabbedTo_ = nullptr;
            // A press that the control leaves unhandled goes on to the controls holding it: the
            // control clicked is the first to get it.
            const quint64 at = static_cast<const QMouseEvent&>(*event).timestamp();
            if (clicked_ == nullptr || at != clickedAt_ || !widget->isAncestorOf(clicked_))
                clicked_ = widget;
            clickedAt_ = at;
            focusFrame_->setWidget(nullptr);
        }
        return false;
    case QEvent::FocusIn:
        if (widget->window() == window_) {
            const Qt::FocusReason reason = static_cast<const QFocusEvent&>(*event).reason();
            // Tabbing into a combo box is going there to edit; the focus coming back from its
            // list or from another window is not.
            if (ComboOf(widget) != nullptr && EntersToEdit(reason))
                chosenIn_ = nullptr;
            FocusArrived(widget, reason);
        }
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
    const int key = plain ? event.key() : 0;
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && receiver == tabbedTo_ &&
        PressFocused(receiver, event.isAutoRepeat()))
        return true;
    if (const auto slider = sliders_.find(receiver); slider != sliders_.end()) {
        const int step = key == Qt::Key_Right || key == Qt::Key_Up    ? +1
                         : key == Qt::Key_Left || key == Qt::Key_Down ? -1
                                                                      : 0;
        if (step != 0) {
            slider->second(step);
            return true;
        }
    }
    switch (key) {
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

bool KeysAndWheel::PressFocused(QWidget* receiver, bool autoRepeat) {
    // Held down, the key is one press, as a held mouse button is.
    if (auto* button = qobject_cast<CheckBoxButton*>(receiver)) {
        if (!autoRepeat)
            PressLater(button);
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(receiver)) {
        if (!autoRepeat)
            button->click();
        return true;
    }
    if (auto* cell = qobject_cast<Image*>(receiver)) {
        if (!autoRepeat)
            cell->Press();
        return true;
    }
    return false;
}

void KeysAndWheel::FocusArrived(QWidget* receiver, Qt::FocusReason reason) {
    if (ByTab(reason)) {
        tabbedTo_ = receiver;
        clicked_ = nullptr;
        QComboBox* combo = ComboOf(receiver);
        focusFrame_->setWidget(combo != nullptr ? combo : receiver);
    } else if (!Returns(reason)) {
        tabbedTo_ = nullptr;
        focusFrame_->setWidget(nullptr);
    }
}

void KeysAndWheel::PressLater(CheckBoxButton* button) {
    QMetaObject::invokeMethod(button, &CheckBoxButton::Press, Qt::QueuedConnection);
}
