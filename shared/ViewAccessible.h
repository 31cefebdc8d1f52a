#pragma once

#include <QAccessibleWidget>
#include <QList>
#include <functional>

// A window, or a picture that holds controls, as a screen reader finds it: the controls it
// shows, in reading order, from `shown`. The helpers kept out of sight beyond the window's edge
// and the pictures that only decorate are not among them.
class ViewAccessible : public QAccessibleWidget {
public:
    ViewAccessible(QWidget* view, QAccessible::Role role, std::function<QList<QWidget*>()> shown);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    const std::function<QList<QWidget*>()> shown_;
};
