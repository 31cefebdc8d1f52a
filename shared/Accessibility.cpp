/*
 * Gives controls an accessible interface chosen by the program in place of Qt's default one. Each
 * ShowAs function wraps a constructor call in a lambda and passes it to Carry, which hangs it on
 * the control as a child object. When Qt later asks for an interface, Factory finds that child and
 * runs the lambda. The Announce functions go the other way: they send Qt an event about a control
 * that has changed.
 */
#include "Accessibility.h"

#include "TextAccessible.h"
#include "ViewAccessible.h"

#include <QLabel>
#include <QWidget>

namespace {
using Make = std::function<QAccessibleInterface*(QWidget*)>;

// What a control carries for the factory: how its interface is made.
class AccessibleKind : public QObject {
public:
    AccessibleKind(QWidget* control, Make make) : QObject(control), make_(std::move(make)) {}
    QAccessibleInterface* Interface(QWidget* control) const { return make_(control); }

private:
    const Make make_;
};

// Looks at direct children only, so a control does not answer with the kind of one nested in it.
// The class has no Q_OBJECT, hence dynamic_cast rather than qobject_cast.
const AccessibleKind* KindOf(const QObject* object) {
    for (const QObject* child : object->children())
        if (const auto* kind = dynamic_cast<const AccessibleKind*>(child))
            return kind;
    return nullptr;
}

QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    const AccessibleKind* kind = widget != nullptr ? KindOf(widget) : nullptr;
    // Null tells Qt that this factory has nothing for the object, and Qt looks further.
    return kind != nullptr ? kind->Interface(widget) : nullptr;
}

void Carry(QWidget* control, Make make) {
    // The old kind goes first: KindOf returns the first one it finds, so a second would not be
    // reached.
    delete KindOf(control);
    // Qt keeps the first interface it made for a control until the control goes, and some
    // controls are asked for one as they are made; one made before the control carried its kind
    // is dropped, and the next request makes the right one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(control))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    new AccessibleKind(control, std::move(make));
}
} // namespace

void InstallAccessibleFactory() {
    QAccessible::installFactory(Factory);
}

void ShowAsButton(QWidget* control, ButtonAccessible::Behaviour behaviour) {
    Carry(control, [behaviour](QWidget* w) { return new ButtonAccessible(w, behaviour); });
}

void ShowAsSlider(QWidget* control, SliderAccessible::Scale scale) {
    Carry(control, [scale](QWidget* w) { return new SliderAccessible(w, scale); });
}

void ShowAsText(QWidget* display, std::function<QString()> text) {
    Carry(display, [text](QWidget* w) { return new TextAccessible(w, QAccessible::StaticText, text); });
}

void ShowAsView(QWidget* view, QAccessible::Role role, std::function<QList<QWidget*>()> shown) {
    Carry(view, [role, shown](QWidget* w) { return new ViewAccessible(w, role, shown); });
}

void ShowAsGraphic(QWidget* picture) {
    Carry(picture, [](QWidget* w) { return new QAccessibleWidget(w, QAccessible::Graphic); });
}

void ShowAsNotification(QWidget* voice, std::function<QString()> message) {
    Carry(voice, [message](QWidget* w) { return new TextAccessible(w, QAccessible::Notification, message); });
}

void AnnounceValue(QObject* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    if (accessible == nullptr || accessible->valueInterface() == nullptr)
        return;
    QAccessibleValueChangeEvent event(accessible, accessible->valueInterface()->currentValue());
    QAccessible::updateAccessibility(&event);
}

void AnnounceName(QObject* control) {
    QAccessibleEvent event(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void AnnounceChecked(QObject* control) {
    QAccessible::State changed;
    // The event's state says which flags changed, not their new values, so checked is set here
    // even when the control has just been switched off.
    changed.checked = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

void AnnounceFocus(QObject* control) {
    QAccessibleEvent event(control, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void KeepQuiet(QLabel* label, const QString& name) {
    // The name must not be empty: QLabel reports a new text as a name change while it has none.
    label->setAccessibleName(name);
}
