/*
 * Presents a widget to assistive technology as a slider whose numbers come from the callbacks in
 * `scale_`, asked anew on each read. A written value is checked, clamped and rounded before it
 * reaches the control.
 */
#include "SliderAccessible.h"

#include <algorithm>
#include <cmath>

SliderAccessible::SliderAccessible(QWidget* control, Scale scale)
    : QAccessibleWidget(control, QAccessible::Slider), scale_(std::move(scale)) {}

void* SliderAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State SliderAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // An empty `shown` keeps the widget's own flag; calling an empty std::function would throw.
    if (scale_.shown)
        state.invisible = !scale_.shown();
    return state;
}

QVariant SliderAccessible::currentValue() const {
    return scale_.value();
}

void SliderAccessible::setCurrentValue(const QVariant& value) {
    bool ok = false;
    const double wanted = value.toDouble(&ok);
    // NaN has to go here, as clamping does not remove it and lround gives no defined result for
    // it.
    if (!ok || std::isnan(wanted))
        return;
    const double held = std::clamp(wanted, double(scale_.minimum), double(scale_.maximum()));
    scale_.setValue(static_cast<int>(std::lround(held)));
}

QVariant SliderAccessible::maximumValue() const {
    return scale_.maximum();
}

QVariant SliderAccessible::minimumValue() const {
    return scale_.minimum;
}

QVariant SliderAccessible::minimumStepSize() const {
    return 1;
}
