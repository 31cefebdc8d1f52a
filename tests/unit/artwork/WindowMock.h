#pragma once

#include <QImage>
#include <QPoint>

// A picture area as the windows use it, at the density of its background picture: the pendulum
// line drawn in XOR, the swinging weight put on with its mask (AND) and sprite (OR), pictures
// laid over it, all placed in logical pixels by the platform's own drawing (DeviceLayer, BitBlt).
class WindowMock {
public:
    static constexpr QPoint pivot{154, 350};
    static constexpr double pendulumLength = 330.0;
    static constexpr double maxAngle = 3.14159265358979 / 7.0;

    // The background picture on a 308 x 508 black area, at the picture's devicePixelRatio.
    explicit WindowMock(const QImage& background);

    // The pendulum line from the pivot to (endX, endY), 5 pixels wide, XOR (120, 120, 120).
    void xorLine(double endX, double endY);
    // The line at swing position in [-1, 1], as the beat loop places it.
    void xorLineAt(double position);
    // The weight put on at its top-left corner: mask with AND, then sprite with OR.
    void putWeight(QPoint topLeft, const QImage& sprite, const QImage& mask);
    // The weight's place for a swing position, with the weight set at sliderTop.
    static QPoint weightPlace(double position, int sliderTop);
    // Copies a picture over the area, as a child control covers it.
    void cover(QPoint topLeft, const QImage& picture);

    const QImage& image() const { return image_; }

private:
    QImage image_;
};
