#include "DeviceLayer.h"

#include <algorithm>
#include <cmath>

namespace DeviceLayer {

QSize Size(QSize logicalSize, qreal ratio) {
    return {static_cast<int>(std::ceil(logicalSize.width() * ratio)),
            static_cast<int>(std::ceil(logicalSize.height() * ratio))};
}

QImage Make(QSize logicalSize, qreal ratio, QImage::Format format) {
    QImage layer(Size(logicalSize, ratio).expandedTo(QSize(1, 1)), format);
    layer.fill(Qt::black);
    layer.setDevicePixelRatio(ratio);
    return layer;
}

QRect Rect(const QRect& logical, qreal ratio) {
    return {qRound(logical.x() * ratio), qRound(logical.y() * ratio), qRound(logical.width() * ratio),
            qRound(logical.height() * ratio)};
}

// The pendulum is drawn this way twice a frame, so the line goes row by row, testing only the
// pixels near the segment.
void XorLine(QImage& layer, QPointF a, QPointF b, double width, QRgb colour) {
    const double ratio = layer.devicePixelRatio();
    // Device pixel centres lie at whole device coordinates too: logical pixel x spans the device
    // coordinates from x - 0.5 to x + 0.5, scaled, less half a device pixel.
    const auto device = [ratio](double logical) { return (logical + 0.5) * ratio - 0.5; };
    const double ax = device(a.x());
    const double ay = device(a.y());
    const double bx = device(b.x());
    const double by = device(b.y());
    const double radius = width / 2.0 * ratio;
    const QRgb bits = colour & 0x00FFFFFFu;
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    const int top = std::max(0, static_cast<int>(std::ceil(std::min(ay, by) - radius)));
    const int bottom = std::min(layer.height() - 1, static_cast<int>(std::floor(std::max(ay, by) + radius)));
    uchar* pixels = layer.bits();
    const qsizetype stride = layer.bytesPerLine();
    for (int y = top; y <= bottom; ++y) {
        double from = std::min(ax, bx);
        double to = std::max(ax, bx);
        if (dy != 0) {
            const double t1 = std::clamp((y - radius - ay) / dy, 0.0, 1.0);
            const double t2 = std::clamp((y + radius - ay) / dy, 0.0, 1.0);
            from = std::min(ax + t1 * dx, ax + t2 * dx);
            to = std::max(ax + t1 * dx, ax + t2 * dx);
        }
        const int left = std::max(0, static_cast<int>(std::ceil(from - radius)));
        const int right = std::min(layer.width() - 1, static_cast<int>(std::floor(to + radius)));
        auto* row = reinterpret_cast<QRgb*>(pixels + y * stride);
        for (int x = left; x <= right; ++x) {
            const double t =
                length2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0) : 0.0;
            const double ox = ax + t * dx - x;
            const double oy = ay + t * dy - y;
            if (ox * ox + oy * oy <= radius * radius)
                row[x] ^= bits;
        }
    }
}

} // namespace DeviceLayer
