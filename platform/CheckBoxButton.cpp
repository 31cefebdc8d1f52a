#include "CheckBoxButton.h"

#include "MouseState.h"

#include <QMouseEvent>

CheckBoxButton::CheckBoxButton(QWidget* parent) : QPushButton(parent) {}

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
