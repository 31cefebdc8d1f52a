#include "Accessibility.h"

#include "ButtonAccessible.h"
#include "MetronomeForm.h"
#include "ViewAccessible.h"
#include "WeightAccessible.h"

#include <QLabel>

namespace {
// START and TAP show their words letter-spaced ("S T A R T"); a screen reader says the word.
QString CaptionWord(const QAbstractButton* button) {
    QString word = button->text();
    word.remove(QLatin1Char(' '));
    return word;
}

ButtonAccessible* BigButton(CheckBoxButton* button, bool startStop) {
    ButtonAccessible::Behaviour behaviour;
    behaviour.name = [button] { return CaptionWord(button); };
    // START/STOP is a toggle that is on while the metronome runs, when it reads STOP.
    if (startStop)
        behaviour.isOn = [button] { return CaptionWord(button) == QLatin1String("STOP"); };
    // Queued, as for the keys: the press runs from the event loop after the screen reader's
    // call has returned.
    behaviour.press = [button] { KeysAndWheel::PressLater(button); };
    return new ButtonAccessible(button, std::move(behaviour));
}
} // namespace

QAccessibleInterface* FormAccessibleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    auto* form = widget != nullptr ? qobject_cast<MetronomeForm*>(widget->window()) : nullptr;
    if (form == nullptr)
        return nullptr;
    // Decided by what the control is, never by what the window sets later: Qt keeps the first
    // interface it made for a control, which may be while the window is still being built.
    if (widget == form->PicSlider)
        return new WeightAccessible(widget, form);
    if (widget == form->Check1 || widget == form->Tap)
        return BigButton(static_cast<CheckBoxButton*>(widget), widget == form->Check1);
    if (widget == form || qobject_cast<Surface*>(widget) != nullptr)
        return new ViewAccessible(widget, widget == form ? QAccessible::Window : QAccessible::Pane,
                                  [form, widget] { return form->ReadingOrder(widget); });
    return nullptr;
}

void AnnounceValue(QObject* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    if (accessible == nullptr || accessible->valueInterface() == nullptr)
        return;
    QAccessibleValueChangeEvent event(accessible, accessible->valueInterface()->currentValue());
    QAccessible::updateAccessibility(&event);
}

void AnnounceName(QObject* control) {
    QAccessibleEvent event(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void KeepQuiet(QLabel* label, const QString& name) {
    label->setAccessibleName(name);
}

void AnnounceChecked(QObject* control) {
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}
