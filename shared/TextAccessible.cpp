/*
 * Gives a widget's accessible name from a callback run at each request, and reports no children,
 * so that the three child methods agree with each other.
 */
#include "TextAccessible.h"

TextAccessible::TextAccessible(QWidget* display, QAccessible::Role role, std::function<QString()> text)
    : QAccessibleWidget(display, role), text_(std::move(text)) {}

QString TextAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name)
        return text_();
    return QAccessibleWidget::text(t);
}

int TextAccessible::childCount() const {
    return 0;
}

QAccessibleInterface* TextAccessible::child(int) const {
    return nullptr;
}

int TextAccessible::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}
