#pragma once

#include <QImage>

// The sliding weight of the pendulum, 32 x 32 logical pixels: a grey rounded block with a double
// arrow, drawn at ratio device pixels to a logical pixel. The weight at rest, laid over the
// pendulum's rod, is made of these two by the artwork library (Artwork::Weight).
class WeightPicture {
public:
    // The weight alone for the swing: pure black wherever the mask is white.
    static QImage swingSprite(qreal ratio);

    // The weight's silhouette: pure black where the weight is, pure white elsewhere.
    static QImage swingMask(qreal ratio);
};
