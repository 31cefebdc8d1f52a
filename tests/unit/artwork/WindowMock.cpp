/*
 * Builds a window's picture in one image: the constructor lays down the background and each later
 * call draws over it, so the order of calls decides the result.
 */
#include "WindowMock.h"

#include "BitBlt.h"
#include "DeviceLayer.h"

#include <cmath>

namespace {
QSize logicalSize(const QImage& picture) {
    return picture.deviceIndependentSize().toSize();
}
} // namespace

WindowMock::WindowMock(const QImage& background)
    : image_(DeviceLayer::Make(QSize(308, 508), background.devicePixelRatio())) {
    cover(QPoint(0, 0), background);
}

void WindowMock::xorLine(double endX, double endY) {
    DeviceLayer::XorLine(image_, QPointF(pivot), QPointF(endX, endY), 5.0, qRgb(120, 120, 120));
}

void WindowMock::xorLineAt(double position) {
    const double dx = position * std::sin(maxAngle) * pendulumLength;
    xorLine(pivot.x() + dx, pivot.y() - std::sqrt(pendulumLength * pendulumLength - dx * dx));
}

void WindowMock::putWeight(QPoint topLeft, const QImage& sprite, const QImage& mask) {
    // OR must come second: it fills the pixels that the mask's black cleared, which AND would
    // otherwise wipe again.
    BitBlt(&image_, topLeft.x(), topLeft.y(), 32, 32, &mask, 0, 0, SRCAND);
    BitBlt(&image_, topLeft.x(), topLeft.y(), 32, 32, &sprite, 0, 0, SRCPAINT);
}

QPoint WindowMock::weightPlace(double position, int sliderTop) {
    // The same sine as in xorLineAt keeps the weight's centre on the line: sliderTop 131 gives
    // radius 203, and position 1 then dx 88.1 and place (226, 151).
    const double radius = pivot.y() - (sliderTop + 16.0);
    const double dx = position * std::sin(maxAngle) * radius;
    const double centreX = pivot.x() + dx;
    const double centreY = pivot.y() - std::sqrt(radius * radius - dx * dx);
    return {static_cast<int>(std::nearbyint(centreX - 16.0)),
            static_cast<int>(std::nearbyint(centreY - 16.0))};
}

void WindowMock::cover(QPoint topLeft, const QImage& picture) {
    const QSize size = logicalSize(picture);
    BitBlt(&image_, topLeft.x(), topLeft.y(), size.width(), size.height(), &picture, 0, 0, SRCCOPY);
}
