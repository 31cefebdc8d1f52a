#pragma once

#include <QAccessible>

class QObject;
class QString;

namespace Metronome {

// The plain window's own control as a screen reader finds it: the tempo display, whose digits
// are printed into a picture, as a text of the tempo.
QAccessibleInterface* MetronomeAccessibleFactory(const QString& className, QObject* object);

} // namespace Metronome
