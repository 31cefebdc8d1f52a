/*
 * Presents a fader to screen readers by translating between two scales: the fader's own runs from
 * 0 to Scale(), the reader's has both ends raised by shownOffset_. Reads add the offset;
 * setCurrentValue checks, clamps and rounds on the reader's scale, then takes the offset off
 * before it moves the knob.
 */
#include "FaderAccessible.h"

#include "Fader.h"

#include <algorithm>
#include <cmath>

FaderAccessible::FaderAccessible(Fader* fader, int shownOffset)
    : QAccessibleWidget(fader, QAccessible::Slider), shownOffset_(shownOffset) {}

void* FaderAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QVariant FaderAccessible::currentValue() const {
    return fader()->Value() + shownOffset_;
}

void FaderAccessible::setCurrentValue(const QVariant& value) {
    bool ok = false;
    const double wanted = value.toDouble(&ok);
    // NaN has to go here, since std::clamp would let it through to the rounding.
    if (!ok || std::isnan(wanted))
        return;
    // Clamping first keeps even a huge or infinite request within what the int cast can hold. With
    // offset 1 and Scale() 7, a request of 9.6 is held at 8 and scrolls the knob to 7.
    const double held = std::clamp(wanted, minimumValue().toDouble(), maximumValue().toDouble());
    fader()->ScrollTo(static_cast<int>(std::lround(held)) - shownOffset_);
}

QVariant FaderAccessible::maximumValue() const {
    return fader()->Scale() + shownOffset_;
}

QVariant FaderAccessible::minimumValue() const {
    return shownOffset_;
}

QVariant FaderAccessible::minimumStepSize() const {
    return 1;
}

Fader* FaderAccessible::fader() const {
    return static_cast<Fader*>(widget());
}
