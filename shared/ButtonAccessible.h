#pragma once

#include <QAccessibleWidget>
#include <functional>

// A control that a screen reader should find as a button, though it is a drawn picture or a
// button named by a spaced caption: a name, a press that does what a click does, and for a
// toggle whether it is on. A toggle that is a setting (a cell of the bar) is a check box: Orca
// says whether a check box is checked when it is reached and when it changes, where it says
// nothing of a checked push button.
class ButtonAccessible : public QAccessibleWidget {
public:
    struct Behaviour {
        std::function<QString()> name;
        // Empty for a button that is no toggle.
        std::function<bool()> isOn;
        std::function<void()> press;
        QAccessible::Role role = QAccessible::Button;
    };

    ButtonAccessible(QWidget* control, Behaviour behaviour);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    const Behaviour behaviour_;
};
