#pragma once

#include <QAccessibleWidget>

class MetronomeForm;

// The weight on the pendulum as a screen reader finds it: a slider whose value is the tempo it
// is set to, 22 to 275 beats per minute, also while it swings. Setting the value sets that tempo
// as the tempo keys do: the weight moves, at rest and while running.
class WeightAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    WeightAccessible(QWidget* weight, MetronomeForm* form);

    void* interface_cast(QAccessible::InterfaceType type) override;
    // While the pendulum swings the weight is drawn into the picture instead: it still shows.
    QAccessible::State state() const override;

    QVariant currentValue() const override;
    // Rounded to the nearest whole tempo and held within the weight's scale.
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    MetronomeForm* const form_;
};
