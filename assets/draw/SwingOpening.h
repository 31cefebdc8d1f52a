#pragma once

#include <QPainterPath>

// The dark opening in which the pendulum swings, the same in both windows: a fan from just
// above the pivot that holds the whole swing of the 5-pixel line (330 pixels long, 2 x 25.7
// degrees) and of the 32-pixel weight at every height it can be set to, capped by an arc round
// the pivot just beyond the line's tip. Near the top the fan is wider than the picture.
class SwingOpening {
public:
    static constexpr double axis = 154.5;
    static constexpr double pivotY = 350.0;
    // The arc's radius round the pivot; the line's tip and the weight's corners stay 5 pixels
    // inside it.
    static constexpr double radius = 338.0;
    // The fan's foot, hidden under the pivot plate.
    static constexpr double footY = 346.0;

    // Half the fan's width at height y: the weight's outer corners at full swing, 4 pixels more.
    static double halfWidth(double y);
    // The opening, with `margin` pixels added all round (negative: taken off).
    static QPainterPath path(double margin = 0.0);
};
