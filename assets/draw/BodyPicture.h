#pragma once

#include <QImage>
#include <QRect>

// The plain window's instrument: a closed wooden body on a blue ground, a pyramid below that
// widens again above into a fan round a black window in which the pendulum swings, a panel of pale wood for
// the tempo display, the two beat lamps and the buttons, a winding key at the right and the maker's lettering
// at the top left.
class BodyPicture {
public:
    // Places of the pictures that are laid over the body; they are cut from the finished body
    // so that their edges continue it exactly.
    static constexpr QRect pivotPlateArea{108, 342, 84, 22};
    static constexpr QRect leftLampArea{92, 375, 20, 20};
    static constexpr QRect rightLampArea{200, 375, 20, 20};

    // The body, 308 x 506 logical pixels, with the pivot plate, the blue lamp on the left and the
    // red lamp on the right drawn on it, at ratio device pixels to a logical pixel.
    static QImage body(qreal ratio);

    // The pivot plate, 84 x 22, cut from the body at the body's ratio.
    static QImage pivotPlate(const QImage& body);

    // A lamp, 20 x 20, cut from the body at the body's ratio: the red one or the blue one. The
    // panel's grain repeats exactly from one lamp's place to the other's, so either lamp fits
    // either place.
    static QImage lamp(const QImage& body, bool red);
};
