#include "SontevaAccessibility.h"

#include "ButtonAccessible.h"
#include "FaderAccessible.h"
#include "TextAccessible.h"
#include "frmMetronom.h"

namespace Sonteva {

namespace {
// Cell i of a row of the bar editor: named "Akzent 1, Schlag 3", on while its flag is True,
// pressed as a click presses it.
ButtonAccessible* Cell(Image* cell, int accent, const std::array<Flag, 17>& flags, int i) {
    ButtonAccessible::Behaviour behaviour;
    behaviour.name = [accent, i] { return QStringLiteral("Akzent %1, Schlag %2").arg(accent).arg(i + 1); };
    behaviour.isOn = [&flags, i] { return flags[i] == FlagTrue; };
    behaviour.press = [cell] { cell->Press(); };
    return new ButtonAccessible(cell, std::move(behaviour));
}
} // namespace

QAccessibleInterface* SontevaAccessibleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    auto* form = widget != nullptr ? qobject_cast<frmMetronom*>(widget->window()) : nullptr;
    if (form == nullptr)
        return nullptr;
    // Both faders set one more than their knob's position: the tempo 1 to 250, the bar 1 to 8 beats.
    if (widget == form->Fader1 || widget == form->Fader2)
        return new FaderAccessible(static_cast<Fader*>(widget), 1);
    // The tempo number is a label in a framed picture: the picture reads as the number.
    if (widget == form->picBPM)
        return new TextAccessible(widget, [form] { return form->lblBPM->text(); });
    if (widget == form->lblTempo)
        return new TextAccessible(widget, [form] { return form->lblTempo->text(); });
    if (widget == form->picBeat)
        return new TextAccessible(widget,
                                  [form] { return QStringLiteral("Schlag ") + form->lblBeat->text(); });
    for (int i = 0; i < 8; ++i) {
        if (widget == form->imgBeat[i])
            return Cell(form->imgBeat[i], 1, form->BeatCells, i);
        if (widget == form->imgSnare[i])
            return Cell(form->imgSnare[i], 2, form->SnareCells, i);
    }
    return nullptr;
}

} // namespace Sonteva
