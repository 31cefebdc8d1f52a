#pragma once

#include <QImage>

// The sliding weight of the pendulum, 32 x 32: a grey rounded block with a double arrow.
class WeightPicture {
public:
    // The weight at rest, with the pieces of the pendulum rod above and below it, on black. The
    // rod is grey (120, 120, 120) in the columns 14 to 18, where the pendulum line is drawn; the
    // weight itself is the swinging weight, pixel for pixel.
    static QImage weight();

    // The weight alone for the swing: pure black wherever the mask is white.
    static QImage swingSprite();

    // The weight's silhouette: pure black where the weight is, pure white elsewhere.
    static QImage swingMask();
};
