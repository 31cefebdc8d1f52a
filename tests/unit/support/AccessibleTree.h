#pragma once

#include <QAccessible>
#include <QStringList>
#include <string>

class QObject;

// The accessible interface of `object`, as a screen reader reaches it.
QAccessibleInterface* Accessible(QObject* object);

// The tree of accessible objects under `root`, walked from its interface as a screen reader
// walks it, one line per object, indented by two spaces a level. It goes into windows and panes,
// not into the parts of a control (a combo box's list and text):
//   role "name" [checked|unchecked] [= value (minimum..maximum by step)] [hidden] [disabled]
//   [labelled by "caption"]
QStringList AccessibleTree(QObject* root);

// Presses `control` through its accessible interface, as a screen reader does; a failure of the
// test where it offers no press.
void PressAsScreenReader(QObject* control);

// Lines as a failing test shows them, one a line.
std::string Lines(const QStringList& lines);
