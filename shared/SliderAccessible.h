#pragma once

#include <QAccessibleWidget>
#include <functional>

// A drawn control that a screen reader should find as a slider: a whole value within a range,
// read and set through what the control gives (the weight: the tempo 22 to 275; a fader: what it
// sets). Setting the value moves the control as a person's drag or key does; a value is rounded
// to a whole one and held within the range.
class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    struct Scale {
        std::function<int()> value;
        std::function<void(int)> setValue;
        int minimum = 0;
        std::function<int()> maximum;
        // Whether it shows, for a control that hides while its picture is drawn elsewhere (the
        // weight while the pendulum swings); empty: as the control itself is.
        std::function<bool()> shown;
    };

    SliderAccessible(QWidget* control, Scale scale);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    const Scale scale_;
};
