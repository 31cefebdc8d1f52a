#include "MetronomeAccessibility.h"

#include "TextAccessible.h"
#include "frmMetronom.h"

namespace Metronome {

QAccessibleInterface* MetronomeAccessibleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    auto* form = widget != nullptr ? qobject_cast<frmMetronom*>(widget->window()) : nullptr;
    if (form == nullptr || widget != form->picBPM)
        return nullptr;
    return new TextAccessible(widget, [form] { return form->ShownTempo(); });
}

} // namespace Metronome
