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
    // The handler may run the beat loop until STOP: the pressed look must not wait for it.
    setDown(false);
    emit MouseDown(ButtonBits(event->button()), ShiftBits(event->modifiers()), event->position().x(),
                   event->position().y());
}

void CheckBoxButton::mouseReleaseEvent(QMouseEvent* event) {
    QPushButton::mouseReleaseEvent(event);
    emit MouseUp(ButtonBits(event->button()), ShiftBits(event->modifiers()), event->position().x(),
                 event->position().y());
}
