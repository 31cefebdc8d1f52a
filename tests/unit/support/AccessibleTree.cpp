/*
 * Turns what Qt tells assistive technology about a tree of objects into indented text lines that a
 * test can compare, and presses controls through the same interface. Walk goes through the tree
 * depth first and has Line describe each element. Faults in the tree, such as a missing child or a
 * wrong parent, become lines of their own, so they show up in the comparison.
 */
#include "AccessibleTree.h"

#include <QMetaEnum>
#include <gtest/gtest.h>

namespace {
QString Line(QAccessibleInterface* accessible, int depth) {
    QString line = QString(2 * depth, QLatin1Char(' ')) +
                   QLatin1String(QMetaEnum::fromType<QAccessible::Role>().valueToKey(accessible->role())) +
                   QStringLiteral(" \"%1\"").arg(accessible->text(QAccessible::Name));
    const QAccessible::State state = accessible->state();
    if (state.checkable)
        line += state.checked ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
    // A value of 5 between 0 and 10 with steps of 1 reads " = 5 (0..10 by 1)".
    if (QAccessibleValueInterface* value = accessible->valueInterface())
        line += QStringLiteral(" = %1 (%2..%3 by %4)")
                    .arg(value->currentValue().toString(), value->minimumValue().toString(),
                         value->maximumValue().toString(), value->minimumStepSize().toString());
    if (state.invisible)
        line += QStringLiteral(" hidden");
    if (state.disabled)
        line += QStringLiteral(" disabled");
    for (const auto& [caption, relation] : accessible->relations(QAccessible::Label))
        line += QStringLiteral(" labelled by \"%1\"").arg(caption->text(QAccessible::Name));
    return line;
}

void Walk(QAccessibleInterface* accessible, int depth, QStringList& lines) {
    lines.append(Line(accessible, depth));
    // Only windows and panes are entered. Any other element gets its one line, and its children
    // are left out.
    if (accessible->role() != QAccessible::Window && accessible->role() != QAccessible::Pane)
        return;
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* child = accessible->child(i);
        if (child == nullptr) {
            lines.append(QString(2 * (depth + 1), QLatin1Char(' ')) + QStringLiteral("(missing)"));
            // There is nothing to descend into, but the loop goes on so that later siblings are
            // still listed.
            continue;
        }
        // The way back up must lead to the same place.
        if (child->parent() != accessible || accessible->indexOfChild(child) != i)
            lines.append(QString(2 * (depth + 1), QLatin1Char(' ')) +
                         QStringLiteral("(parent does not match)"));
        Walk(child, depth + 1, lines);
    }
}
} // namespace

QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

QStringList AccessibleTree(QObject* root) {
    QStringList lines;
    // An object without an accessible interface gives an empty list.
    if (QAccessibleInterface* accessible = Accessible(root))
        Walk(accessible, 0, lines);
    return lines;
}

void PressAsScreenReader(QObject* control) {
    QAccessibleActionInterface* action = Accessible(control)->actionInterface();
    // A failed ASSERT returns from this function only, so the calling test is marked as failed but
    // runs on.
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
    action->doAction(QAccessibleActionInterface::pressAction());
}

std::string Lines(const QStringList& lines) {
    return lines.join(QLatin1Char('\n')).toStdString();
}
