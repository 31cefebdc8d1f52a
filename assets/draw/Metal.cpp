/*
 * Makes brass and steel surfaces from one four-tone palette per metal. polished turns the palette
 * into a linear gradient, brushed writes a streaked image pixel by pixel from seeded noise, and
 * screw paints a head layer by layer on the caller's painter, whose state it restores. Sharing the
 * tones keeps parts of the same metal matching.
 */
#include "Metal.h"

#include "DeviceLayer.h"
#include "Noise.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace {

struct Palette {
    QColor shine;
    QColor light;
    QColor mid;
    QColor dark;
};

Palette palette(Metal::Kind kind) {
    if (kind == Metal::Kind::Brass) {
        return {QColor(255, 246, 200), QColor(236, 198, 108), QColor(184, 138, 52), QColor(104, 70, 22)};
    }
    return {QColor(255, 255, 255), QColor(214, 218, 224), QColor(150, 155, 162), QColor(70, 73, 78)};
}

} // namespace

QLinearGradient Metal::polished(Kind kind, QPointF from, QPointF to) {
    const Palette p = palette(kind);
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0.0, p.mid);
    gradient.setColorAt(0.18, p.shine);
    gradient.setColorAt(0.32, p.light);
    gradient.setColorAt(0.62, p.mid);
    gradient.setColorAt(0.86, p.dark);
    gradient.setColorAt(1.0, p.mid);
    return gradient;
}

QImage Metal::brushed(QSize size, Kind kind, std::uint32_t seed, qreal ratio) {
    const Palette p = palette(kind);
    const Noise streaks(seed);
    QImage image = DeviceLayer::Make(size, ratio);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Dividing by ratio keeps the streaks the same logical size at every pixel density.
            // One cell of the coarsest noise is 70 logical pixels long and 0.8 high, which
            // stretches the pattern along x.
            const double s = streaks.fractal(x / ratio / 70.0, y / ratio / 0.8, 3) - 0.5;
            const double t = std::clamp(0.5 + 0.9 * s, 0.0, 1.0);
            // t runs from the light tone at 0 to the mid tone at 1. For the red of brass, noise of
            // 0.75 gives t = 0.725 and 236 - 52 * 0.725, rounded to 198.
            const auto channel = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
            line[x] = qRgb(channel(p.light.red(), p.mid.red()), channel(p.light.green(), p.mid.green()),
                           channel(p.light.blue(), p.mid.blue()));
        }
    }
    return image;
}

void Metal::screw(QPainter& painter, QPointF centre, double radius, double slotAngle, Kind kind) {
    const Palette p = palette(kind);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // The countersink: a dark ring that the head sits in.
    painter.setBrush(QColor(0, 0, 0, 110));
    painter.drawEllipse(centre + QPointF(0.4, 0.6), radius + 0.9, radius + 0.9);

    QRadialGradient dome(centre - QPointF(radius * 0.35, radius * 0.4), radius * 1.5);
    dome.setColorAt(0.0, p.shine);
    dome.setColorAt(0.3, p.light);
    dome.setColorAt(0.75, p.mid);
    dome.setColorAt(1.0, p.dark);
    painter.setBrush(dome);
    painter.drawEllipse(centre, radius, radius);

    // The slot: dark groove with a bright lower lip.
    painter.translate(centre);
    painter.rotate(slotAngle);
    const double half = radius * 0.86;
    const double slot = std::max(0.8, radius * 0.26);
    painter.setBrush(QColor(p.shine.red(), p.shine.green(), p.shine.blue(), 150));
    // The lip is the slot's own rectangle moved by 0.45 of its width and drawn first, so the
    // groove covers all but that strip. For radius 5 the slot is 1.3 wide and the lip shows 0.585.
    painter.drawRect(QRectF(-half, -slot / 2.0 + slot * 0.45, 2.0 * half, slot));
    painter.setBrush(p.dark.darker(170));
    painter.drawRect(QRectF(-half, -slot / 2.0, 2.0 * half, slot));
    painter.restore();
}
