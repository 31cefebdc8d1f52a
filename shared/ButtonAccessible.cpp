/*
 * Answers a screen reader's questions about a control through the functions in its Behaviour,
 * called anew each time, and leaves the rest to QAccessibleWidget.
 */
#include "ButtonAccessible.h"

#include <QWidget>

ButtonAccessible::ButtonAccessible(QWidget* control, Behaviour behaviour)
    : QAccessibleWidget(control, behaviour.role), behaviour_(std::move(behaviour)) {}

QString ButtonAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name)
        return behaviour_.name();
    return QAccessibleWidget::text(t);
}

QAccessible::State ButtonAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // Calling an empty std::function would throw, so a button that is no toggle skips this and
    // keeps the inherited state.
    if (behaviour_.isOn) {
        state.checkable = true;
        state.checked = behaviour_.isOn();
    }
    return state;
}

QStringList ButtonAccessible::actionNames() const {
    return QStringList(pressAction()) + QAccessibleWidget::actionNames();
}

void ButtonAccessible::doAction(const QString& actionName) {
    if (actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // A disabled control takes no click, and so no press.
    if (widget()->isEnabled())
        behaviour_.press();
}
