#pragma once

#include "ButtonAccessible.h"
#include "SliderAccessible.h"

#include <QAccessible>
#include <QList>
#include <functional>

class QLabel;
class QObject;
class QString;
class QWidget;

// Installs the factory that makes the interfaces below for the controls that carry them. Once,
// at start-up, before any window is made.
void InstallAccessibleFactory();

// What a drawn control, or a control named otherwise than by its text, is to a screen reader.
// The window that lays the control out gives it, from what the control and the window hold; the
// control carries it from then on, and the factory makes its interface from it whenever Qt asks.
// Given to a control that Qt already made an interface for (a label is asked for one as it is
// made), it takes that one's place.
void ShowAsButton(QWidget* control, ButtonAccessible::Behaviour behaviour);
void ShowAsSlider(QWidget* control, SliderAccessible::Scale scale);
// A display read as one text, what `text` returns whenever asked.
void ShowAsText(QWidget* display, std::function<QString()> text);
// A window, or a picture holding controls, with the controls it shows in reading order.
void ShowAsView(QWidget* view, QAccessible::Role role, std::function<QList<QWidget*>()> shown);
// A picture of its own drawing.
void ShowAsGraphic(QWidget* picture);
// What the window says by itself, read from `message` (Announcer).
void ShowAsNotification(QWidget* voice, std::function<QString()> message);

// Tell a screen reader that a control's value, name or on/off state has changed, so that it can
// speak it where the control has the focus. For what a person changes or waits for; never for
// every beat.
void AnnounceValue(QObject* control);
void AnnounceName(QObject* control);
void AnnounceChecked(QObject* control);
// Tell a screen reader that `control` is where the user goes on from, though the keyboard focus
// is elsewhere (on the window's hidden focus holder after a click).
void AnnounceFocus(QObject* control);

// A label whose text changes by itself (the measured tempo, the beat that sounds) would tell a
// screen reader of every new text. With a name of its own it keeps quiet: the window announces
// what a person needs to hear, and reads the label to a screen reader through an interface of
// its own that says what the label shows.
void KeepQuiet(QLabel* label, const QString& name);
