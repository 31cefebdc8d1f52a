/*
 * Chooses the accessible object for the plain window's painted controls by comparing the widget
 * with the members of the window it sits in.
 */
#include "MetronomeAccessibility.h"

#include "TextAccessible.h"
#include "frmMetronom.h"

#include <QAccessibleWidget>

namespace Metronome {

QAccessibleInterface* MetronomeAccessibleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // An object that is no widget, or a widget in another kind of window, leaves form null.
    auto* form = widget != nullptr ? qobject_cast<frmMetronom*>(widget->window()) : nullptr;
    if (form == nullptr)
        return nullptr;
    if (widget == form->picBPM)
        return new TextAccessible(widget, [form] { return form->ShownTempo(); });
    // The lamps are pictures of their own drawing.
    if (widget == form->Image1 || widget == form->Image2)
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    // Null tells Qt that this factory has nothing for the object, and Qt goes on looking
    // elsewhere.
    return nullptr;
}

} // namespace Metronome
