#pragma once

#include <QImage>
#include <QRect>

// The extended window's instrument: an open wooden fan, two struts under an arc, on a base with
// a brass plate and two turned feet, on black. The pendulum swings in the black inside of the
// fan, which holds its whole swing.
class FramePicture {
public:
    // Where the pivot plate lies on the frame; its picture is cut from the finished frame so that
    // its corners continue the frame exactly.
    static constexpr QRect pivotPlateArea{108, 342, 84, 22};

    // The frame, 308 x 506 logical pixels, with the pivot plate already drawn on it, at ratio
    // device pixels to a logical pixel.
    static QImage frame(qreal ratio);

    // The pivot plate, 84 x 22, cut from the frame at the frame's ratio.
    static QImage pivotPlate(const QImage& frame);
};
