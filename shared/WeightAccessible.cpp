/*
 * Presents the weight to assistive technology as a slider that reads and sets the form's tempo. No
 * value is stored here: each read asks `form_`, which therefore has to outlive this object, and
 * each write is checked and clamped first.
 */
#include "WeightAccessible.h"

#include "MetronomeForm.h"

#include <algorithm>
#include <cmath>

WeightAccessible::WeightAccessible(QWidget* weight, MetronomeForm* form)
    : QAccessibleWidget(weight, QAccessible::Slider), form_(form) {}

void* WeightAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State WeightAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // Visibility follows the picture, not the weight's own widget, which may be hidden while the
    // picture still shows the weight.
    state.invisible = !form_->PicMet->isVisible();
    return state;
}

QVariant WeightAccessible::currentValue() const {
    return form_->WholeWeightTempo();
}

void WeightAccessible::setCurrentValue(const QVariant& value) {
    bool ok = false;
    const double wanted = value.toDouble(&ok);
    if (!ok || std::isnan(wanted))
        return;
    // With the scale 22 to 275, 300 becomes 275 and 99.6 stays, to be rounded to 100 below.
    const double held =
        std::clamp(wanted, double(MetronomeForm::LowestTempo), double(MetronomeForm::HighestTempo));
    form_->SetWeightTempo(static_cast<int>(std::lround(held)));
}

QVariant WeightAccessible::maximumValue() const {
    return MetronomeForm::HighestTempo;
}

QVariant WeightAccessible::minimumValue() const {
    return MetronomeForm::LowestTempo;
}

QVariant WeightAccessible::minimumStepSize() const {
    return 1;
}
