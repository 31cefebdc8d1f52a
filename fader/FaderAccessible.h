#pragma once

#include <QAccessibleWidget>

class Fader;

// A fader as a screen reader finds it: a slider whose value is what the fader sets, the knob's
// position plus `shownOffset` (a fader from 0 to 7 that sets one to eight beats reads 1 to 8).
// Setting the value moves the knob as a drag to it does, and the host hears of it alike.
class FaderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    FaderAccessible(Fader* fader, int shownOffset);

    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    // Rounded to the nearest whole value and held within the fader's range.
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    Fader* fader() const;

    const int shownOffset_;
};
