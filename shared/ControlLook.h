#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// Fonts are set in pixels (points x 96 / 72) so that the layout does not depend on the
// screen's resolution. Liberation Sans has the metrics of Arial and stands in for the dialog
// font too.
QFont PixelFont(double points, bool bold = false);

// The colour of a control's text, whatever kind of control it is.
void SetTextColor(QWidget* widget, const QColor& color);
// The colour of a control's text while it is disabled (greyed); set after SetTextColor,
// which gives every state the same colour.
void SetDisabledTextColor(QWidget* widget, const QColor& color);
// The colour a control fills its background with.
void SetBackground(QWidget* widget, const QColor& color);
// A check box's indicator: a white face with a black tick, visible on any ground. Set after
// the box's text colour, which it keeps for the caption.
void SetIndicatorFace(QWidget* box);
