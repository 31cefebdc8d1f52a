#include "WindowMock.h"

#include <QPainter>
#include <cmath>

WindowMock::WindowMock(const QImage& background) : image_(308, 508, QImage::Format_RGB32) {
    image_.fill(Qt::black);
    QPainter painter(&image_);
    painter.drawImage(0, 0, background);
}

void WindowMock::xorLine(double endX, double endY) {
    QPainter painter(&image_);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(QColor(120, 120, 120), 5.0));
    painter.drawLine(QPointF(pivot), QPointF(endX, endY));
}

void WindowMock::xorLineAt(double position) {
    const double dx = position * std::sin(maxAngle) * pendulumLength;
    xorLine(pivot.x() + dx, pivot.y() - std::sqrt(pendulumLength * pendulumLength - dx * dx));
}

void WindowMock::putWeight(QPoint topLeft, const QImage& sprite, const QImage& mask) {
    QPainter painter(&image_);
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(topLeft, mask);
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    painter.drawImage(topLeft, sprite);
}

QPoint WindowMock::weightPlace(double position, int sliderTop) {
    const double radius = pivot.y() - (sliderTop + 16.0);
    const double dx = position * std::sin(maxAngle) * radius;
    const double centreX = pivot.x() + dx;
    const double centreY = pivot.y() - std::sqrt(radius * radius - dx * dx);
    return {static_cast<int>(std::nearbyint(centreX - 16.0)),
            static_cast<int>(std::nearbyint(centreY - 16.0))};
}

void WindowMock::cover(QPoint topLeft, const QImage& picture) {
    QPainter painter(&image_);
    painter.drawImage(topLeft, picture);
}
