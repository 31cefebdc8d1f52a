#pragma once

#include <QAccessible>

class QLabel;
class QObject;
class QString;

// The controls both windows share, as a screen reader finds them: the window and its pictures
// with the controls they hold in reading order, the weight as a slider of the tempo, and
// START/STOP and TAP as buttons named by their words. Each window installs it beside its own
// factory, which comes first.
QAccessibleInterface* FormAccessibleFactory(const QString& className, QObject* object);

// Tell a screen reader that a control's value, name or on/off state has changed, so that it can
// speak it. For what a person changes or waits for; never for every beat.
void AnnounceValue(QObject* control);
void AnnounceName(QObject* control);
void AnnounceChecked(QObject* control);

// A label whose text changes by itself (the measured tempo, the beat that sounds) would tell a
// screen reader of every new text. With a name of its own it keeps quiet: the window announces
// what a person needs to hear, and reads the label to a screen reader through an interface of
// its own that says what the label shows.
void KeepQuiet(QLabel* label, const QString& name);
