#pragma once

#include <QAccessibleWidget>
#include <functional>

// A display that a screen reader should read as one text, though it is drawn or put together
// from parts: what it says comes from `text`, read whenever asked. It announces nothing by
// itself, so a display that changes on every beat stays quiet. `role` is a static text, or a
// notification for what the window says by itself.
class TextAccessible : public QAccessibleWidget {
public:
    TextAccessible(QWidget* display, QAccessible::Role role, std::function<QString()> text);

    QString text(QAccessible::Text t) const override;
    // The parts inside are no controls of their own.
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    const std::function<QString()> text_;
};
