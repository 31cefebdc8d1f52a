#include "SwingOpening.h"

#include <QPolygonF>

namespace {
// The swinging weight's corner runs along a line of this slope (the tangent of the largest
// swing, 25.7 degrees), 16 pixels out from the pendulum; a little steeper leaves room above.
constexpr double slope = 0.51;
constexpr double footHalf = 31.0;
// Far enough up for the fan to be wider than any picture.
constexpr double topY = -40.0;
} // namespace

double SwingOpening::halfWidth(double y) {
    return footHalf + slope * (footY - y);
}

QPainterPath SwingOpening::path(double margin) {
    QPainterPath fan;
    fan.addPolygon(QPolygonF{{axis - halfWidth(footY) - margin, footY + margin},
                             {axis - halfWidth(topY) - margin, topY},
                             {axis + halfWidth(topY) + margin, topY},
                             {axis + halfWidth(footY) + margin, footY + margin}});
    fan.closeSubpath();
    QPainterPath arc;
    arc.addEllipse(QPointF(axis, pivotY), radius + margin, radius + margin);
    return fan.intersected(arc);
}
