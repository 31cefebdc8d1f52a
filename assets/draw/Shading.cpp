/*
 * Lays translucent gradients, rims and textures over paths with the caller's painter, and builds
 * blurred silhouettes as images of their own. The painting functions put the painter's state back,
 * but leave antialiasing to the caller. A shadow is first painted sharp into a transparent image,
 * then blurred in place by repeated running averages along rows and columns.
 */
#include "Shading.h"

#include "DeviceLayer.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <array>
#include <vector>

namespace {

// The clamp lets a strength above 1 saturate instead of leaving the valid range: 0.55 at strength
// 2 gives 1.1, which becomes 1.0.
QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

// One pass of a box blur over a line of premultiplied pixels; step is the distance of neighbours.
void boxLine(QRgb* first, int count, int step, int radius, std::vector<QRgb>& scratch) {
    // Results wait here because the window still has to subtract original pixels behind the
    // current one; writing in place would corrupt the sums.
    scratch.resize(static_cast<std::size_t>(count));
    std::array<int, 4> sum{};
    const auto add = [&](QRgb p, int sign) {
        sum[0] += sign * qAlpha(p);
        sum[1] += sign * qRed(p);
        sum[2] += sign * qGreen(p);
        sum[3] += sign * qBlue(p);
    };
    // Beyond either end the outermost pixel repeats, so the divisor stays the same and borders do
    // not darken.
    const auto at = [&](int i) {
        return first[static_cast<std::ptrdiff_t>(std::clamp(i, 0, count - 1)) * step];
    };
    for (int i = -radius; i <= radius; ++i) {
        add(at(i), 1);
    }
    const int width = 2 * radius + 1;
    // Each step writes the mean, then drops the pixel leaving the window and adds the one
    // entering, so the cost does not grow with the radius. With radius 1, the values 0, 0, 90, 0
    // become 0, 30, 30, 30.
    for (int i = 0; i < count; ++i) {
        scratch[static_cast<std::size_t>(i)] =
            qRgba(sum[1] / width, sum[2] / width, sum[3] / width, sum[0] / width);
        add(at(i - radius), -1);
        add(at(i + radius + 1), 1);
    }
    for (int i = 0; i < count; ++i) {
        first[static_cast<std::ptrdiff_t>(i) * step] = scratch[static_cast<std::size_t>(i)];
    }
}

} // namespace

void Shading::fillTexture(QPainter& painter, const QPainterPath& shape, const QImage& texture,
                          const QTransform& transform) {
    // The painter places a texture by its devicePixelRatio: in logical pixels.
    QBrush brush(texture);
    brush.setTransform(transform);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPath(shape);
    painter.restore();
}

void Shading::roundBar(QPainter& painter, const QPainterPath& shape, QPointF litEdge, QPointF darkEdge,
                       double strength) {
    QLinearGradient across(litEdge, darkEdge);
    across.setColorAt(0.0, withAlpha(Qt::black, 0.45 * strength));
    across.setColorAt(0.07, withAlpha(Qt::black, 0.10 * strength));
    across.setColorAt(0.2, withAlpha(QColor(255, 244, 224), 0.30 * strength));
    across.setColorAt(0.34, withAlpha(QColor(255, 244, 224), 0.06 * strength));
    // From here to the lit side only the highlight and the thin dark rim show; towards the dark
    // edge the shade builds up.
    across.setColorAt(0.55, withAlpha(Qt::black, 0.0));
    across.setColorAt(0.85, withAlpha(Qt::black, 0.22 * strength));
    across.setColorAt(1.0, withAlpha(Qt::black, 0.55 * strength));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(across);
    painter.drawPath(shape);
    painter.restore();
}

void Shading::flatFace(QPainter& painter, const QPainterPath& shape, double top, double bottom,
                       double strength) {
    QLinearGradient down(0.0, top, 0.0, bottom);
    down.setColorAt(0.0, withAlpha(QColor(255, 240, 215), 0.16 * strength));
    // The stops between 0.3 and 0.7 are fully transparent, which leaves the middle untouched: from
    // top 100 to bottom 200, light ends at 130 and shade begins at 170.
    down.setColorAt(0.3, withAlpha(QColor(255, 240, 215), 0.0));
    down.setColorAt(0.7, withAlpha(Qt::black, 0.0));
    down.setColorAt(1.0, withAlpha(Qt::black, 0.30 * strength));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(down);
    painter.drawPath(shape);
    painter.restore();
}

void Shading::bevel(QPainter& painter, const QPainterPath& shape, int lightAlpha, int darkAlpha,
                    double width) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 246, 226, lightAlpha));
    // Cutting away a copy moved down and right leaves only a strip along the upper left edges; the
    // opposite shift below leaves the lower right strip.
    painter.drawPath(shape.subtracted(shape.translated(width, width)));
    painter.setBrush(QColor(0, 0, 0, darkAlpha));
    painter.drawPath(shape.subtracted(shape.translated(-width, -width)));
    painter.restore();
}

QImage Shading::softShadow(QSize size, qreal ratio, const QPainterPath& shape, double radius,
                           const QColor& colour) {
    QImage shadow = DeviceLayer::Make(size, ratio, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(shape);
    }
    // The painter's scope has ended, so nothing is drawing on the image while its pixels change.
    // The radius is converted to device pixels and truncated: 6 at ratio 2 gives 12 / 1.7, so 7.
    // At least 1 keeps small shadows soft.
    blur(shadow, std::max(1, static_cast<int>(radius * ratio / 1.7)));
    return shadow;
}

void Shading::blur(QImage& image, int radius) {
    std::vector<QRgb> scratch;
    const int width = image.width();
    const int height = image.height();
    auto* pixels = reinterpret_cast<QRgb*>(image.bits());
    // Rows are stepped by their stored length in 32-bit pixels, which need not equal the width.
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    // Repeated box blurs approach a Gaussian, and three passes spread a pixel up to three radii
    // each way.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            boxLine(pixels + static_cast<std::ptrdiff_t>(y) * stride, width, 1, radius, scratch);
        }
        for (int x = 0; x < width; ++x) {
            boxLine(pixels + x, height, stride, radius, scratch);
        }
    }
}
