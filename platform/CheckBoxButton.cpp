#include "CheckBoxButton.h"

#include "MouseState.h"

#include <QMouseEvent>
#include <QPointer>

CheckBoxButton::CheckBoxButton(QWidget* parent) : QPushButton(parent) {}

void CheckBoxButton::Press() {
    if (!isEnabled())
        return;
    const QPointF centre = QRectF(rect()).center();
    // A MouseDown handler may close the window.
    const QPointer<CheckBoxButton> alive(this);
    emit MouseDown(1, 0, centre.x(), centre.y());
    if (alive)
        emit MouseUp(1, 0, centre.x(), centre.y());
}

void CheckBoxButton::mousePressEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
    // What a press does happens in the MouseDown handlers (START sets a run up or ends it, and
    // returns). The button does not stay down: it shows no pressed look, and its release makes
    // no click of its own.
    setDown(false);
    emit MouseDown(ButtonBits(event->button()), ShiftBits(event->modifiers()), event->position().x(),
                   event->position().y());
}

void CheckBoxButton::mouseReleaseEvent(QMouseEvent* event) {
    QPushButton::mouseReleaseEvent(event);
    emit MouseUp(ButtonBits(event->button()), ShiftBits(event->modifiers()), event->position().x(),
                 event->position().y());
}
