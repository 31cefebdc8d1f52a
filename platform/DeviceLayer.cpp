#include "DeviceLayer.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <limits>

namespace DeviceLayer {

QSize Size(QSize logicalSize, qreal ratio) {
    const QSize device(static_cast<int>(std::ceil(logicalSize.width() * ratio)),
                       static_cast<int>(std::ceil(logicalSize.height() * ratio)));
    return device.expandedTo(QSize(1, 1));
}

QImage Make(QSize logicalSize, qreal ratio, QImage::Format format) {
    QImage layer(Size(logicalSize, ratio), format);
    layer.fill(Qt::black);
    layer.setDevicePixelRatio(ratio);
    return layer;
}

QRect Rect(const QRect& logical, qreal ratio) {
    return {qRound(logical.x() * ratio), qRound(logical.y() * ratio), qRound(logical.width() * ratio),
            qRound(logical.height() * ratio)};
}

namespace {

// Where a row of pixel centres crosses a round-ended line: the span of x, or an empty one.
struct Span {
    double from = 1;
    double to = 0;

    bool empty() const { return from > to; }
    // The smallest span holding both; the pieces of a round-ended line meet, so no gap lies between.
    void join(Span other) {
        if (other.empty())
            return;
        if (empty()) {
            *this = other;
            return;
        }
        from = std::min(from, other.from);
        to = std::max(to, other.to);
    }
};

// The span of the disc of the radius round (cx, cy) in the row y.
Span DiscSpan(double cx, double cy, double radius, double y) {
    const double rise = y - cy;
    if (std::abs(rise) > radius)
        return {};
    const double half = std::sqrt(radius * radius - rise * rise);
    return {cx - half, cx + half};
}

// The span in the row y of the band along the segment from (ax, ay) by (dx, dy): the points that
// lie across from the segment, within the radius of it.
Span BandSpan(double ax, double ay, double dx, double dy, double radius, double y) {
    const double length2 = dx * dx + dy * dy;
    if (length2 == 0)
        return {};
    const double v = y - ay;
    const double reach = radius * std::sqrt(length2);
    Span span{-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    const auto within = [&span](double p, double q) {
        span.from = std::max(span.from, std::min(p, q));
        span.to = std::min(span.to, std::max(p, q));
    };
    // Across from the segment: 0 <= (x - ax) dx + v dy <= length2.
    if (dx != 0)
        within(-v * dy / dx, (length2 - v * dy) / dx);
    else if (v * dy < 0 || v * dy > length2)
        return {};
    // Within the radius of its line: |(x - ax) dy - v dx| <= radius x length.
    if (dy != 0)
        within((v * dx - reach) / dy, (v * dx + reach) / dy);
    else if (std::abs(v * dx) > reach)
        return {};
    return {span.from + ax, span.to + ax};
}

} // namespace

// The pendulum is drawn this way twice a frame, so each row's span is worked out at once rather
// than pixel by pixel.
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
    const int top = std::max(0, static_cast<int>(std::ceil(std::min(ay, by) - radius)));
    const int bottom = std::min(layer.height() - 1, static_cast<int>(std::floor(std::max(ay, by) + radius)));
    uchar* pixels = layer.bits();
    const qsizetype stride = layer.bytesPerLine();
    for (int y = top; y <= bottom; ++y) {
        Span span = BandSpan(ax, ay, bx - ax, by - ay, radius, y);
        span.join(DiscSpan(ax, ay, radius, y));
        span.join(DiscSpan(bx, by, radius, y));
        if (span.empty())
            continue;
        const int left = std::max(0, static_cast<int>(std::ceil(span.from)));
        const int right = std::min(layer.width() - 1, static_cast<int>(std::floor(span.to)));
        auto* row = reinterpret_cast<QRgb*>(pixels + y * stride);
        for (int x = left; x <= right; ++x)
            row[x] ^= bits;
    }
}

void Draw(QPainter& painter, QPoint logical, const QImage& layer, const QRegion& area) {
    const qreal ratio = layer.devicePixelRatio();
    const QPoint corner(qRound(logical.x() * ratio), qRound(logical.y() * ratio));
    painter.save();
    painter.scale(1.0 / ratio, 1.0 / ratio);
    for (const QRect& box : area) {
        // Every device pixel the box touches.
        const QRect touched(QPoint(static_cast<int>(std::floor(box.left() * ratio)),
                                   static_cast<int>(std::floor(box.top() * ratio))),
                            QPoint(static_cast<int>(std::ceil((box.right() + 1) * ratio)) - 1,
                                   static_cast<int>(std::ceil((box.bottom() + 1) * ratio)) - 1));
        const QRect part = touched.translated(-corner).intersected(layer.rect());
        if (!part.isEmpty())
            painter.drawImage(QRectF(part.translated(corner)), layer, QRectF(part));
    }
    painter.restore();
}

} // namespace DeviceLayer
