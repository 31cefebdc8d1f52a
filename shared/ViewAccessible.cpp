/*
 * Limits a widget's accessible children to the list its callback gives, asked anew on each call,
 * so an index holds only while that list stays the same.
 */
#include "ViewAccessible.h"

#include <QWidget>

ViewAccessible::ViewAccessible(QWidget* view, QAccessible::Role role, std::function<QList<QWidget*>()> shown)
    : QAccessibleWidget(view, role), shown_(std::move(shown)) {}

int ViewAccessible::childCount() const {
    return static_cast<int>(shown_().size());
}

QAccessibleInterface* ViewAccessible::child(int index) const {
    const QList<QWidget*> shown = shown_();
    // Checked against the same copy that is read below.
    if (index < 0 || index >= shown.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(shown.at(index));
}

int ViewAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr)
        return -1;
    // An object that is no widget casts to null, which is not found in a list of real widgets.
    return static_cast<int>(shown_().indexOf(qobject_cast<QWidget*>(child->object())));
}
