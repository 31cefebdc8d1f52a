#pragma once

#include <QImage>
#include <QLinearGradient>
#include <QPointF>
#include <QSize>
#include <cstdint>

class QPainter;

// Polished brass and steel: gradients, brushed plates and screw heads.
class Metal {
public:
    enum class Kind { Brass, Steel };

    // A polished surface seen across its curvature, from the lit side to the shaded side.
    static QLinearGradient polished(Kind kind, QPointF from, QPointF to);

    // Brushed metal with its fine streaks along x, of a logical size, with ratio device pixels to
    // a logical pixel (its devicePixelRatio).
    static QImage brushed(QSize size, Kind kind, std::uint32_t seed, qreal ratio = 1.0);

    // A domed screw head with its slot at the given angle (degrees), sunk in a small shadow.
    static void screw(QPainter& painter, QPointF centre, double radius, double slotAngle, Kind kind);
};
