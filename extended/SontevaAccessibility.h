#pragma once

#include <QAccessible>

class QObject;
class QString;

namespace Sonteva {

// The extended window's own controls as a screen reader finds them: both faders as sliders of
// what they set, each cell of the bar editor as a toggle named by its row and beat, the tempo
// number and word as texts of what they show, and the beat panel as a text of the beat that
// sounds.
QAccessibleInterface* SontevaAccessibleFactory(const QString& className, QObject* object);

} // namespace Sonteva
