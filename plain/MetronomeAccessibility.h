#pragma once

#include <QAccessible>

class QObject;
class QString;

namespace Metronome {

// The plain window's own controls as a screen reader finds them: the tempo display, whose
// digits are printed into a picture, as a text of the tempo, and the two beat lamps as pictures.
QAccessibleInterface* MetronomeAccessibleFactory(const QString& className, QObject* object);

} // namespace Metronome
