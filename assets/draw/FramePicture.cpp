/*
 * Paints the extended window's open frame and cuts the pivot plate from it. One mahogany plank
 * serves struts, arc, feet and base, each laying it at its own place and angle, while the maker's
 * plate and the pivot plate bring their own material. Most parts follow the same steps: shadow,
 * texture, shading, bevel. The order of calls in frame() matters, because the base covers the
 * lower ends of the struts and the tops of the feet, and both plates lie over the base.
 */
#include "FramePicture.h"

#include "DeviceLayer.h"
#include "Fonts.h"
#include "Metal.h"
#include "Shading.h"
#include "SwingOpening.h"
#include "WoodGrain.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace {

// The pendulum line covers the pixel columns 152 to 156, so the frame is symmetric about 154.5.
constexpr double axis = 154.5;
constexpr QSize frameSize(308, 506);

QPainterPath polygonPath(const QPolygonF& polygon) {
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    // With a radius of 0 this is a plain rectangle, which the struts and the top arc use to trim
    // their shapes.
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Grain texture placed so that it runs from `from` towards `to`.
QTransform alongGrain(QPointF from, QPointF to) {
    QTransform transform;
    transform.translate(from.x(), from.y());
    // Only the direction towards `to` counts, not its distance: two points at the same height give
    // an angle of 0 and so a mere shift, while a point straight below gives 90 degrees.
    transform.rotateRadians(std::atan2(to.y() - from.y(), to.x() - from.x()));
    return transform;
}

// The ratio of the picture the painter draws on.
qreal ratioOf(const QPainter& painter) {
    return painter.device()->devicePixelRatio();
}

void drawShadow(QPainter& painter, const QPainterPath& shape, double radius, int alpha, QPointF offset) {
    // The shadow picture is as large as the frame and is drawn at the origin, so the offset has to
    // be applied to the shape beforehand.
    painter.drawImage(QPointF(0, 0),
                      Shading::softShadow(frameSize, ratioOf(painter), shape.translated(offset), radius,
                                          QColor(0, 0, 0, alpha)));
}

// One side of the fan; side = -1 for the left one, +1 for the right one. It rises from the
// base along the edge of the pendulum's swing and leaves the picture at its side.
void drawStrut(QPainter& painter, const QImage& wood, int side) {
    const double width = 17.0;
    const double bottomY = 358.0;
    const double topY = 40.0;
    const auto edge = [side](double y, double out) {
        // A point at height y, `out` pixels outside the edge of the swing; multiplying by side
        // mirrors it about the axis, so one set of numbers serves both struts.
        return QPointF(axis + side * (SwingOpening::halfWidth(y) + out), y);
    };
    const QPointF innerBottom = edge(bottomY, 0.0);
    const QPointF outerBottom = edge(bottomY, width);
    const QPointF innerTop = edge(topY, 0.0);
    const QPointF outerTop = edge(topY, width);
    // The strut runs off the picture at its upper end, and the intersection trims it there. Its
    // foot at 358 ends behind the cap of the base, which spans 349 to 363 and is painted later.
    const QPainterPath strut = polygonPath(QPolygonF{outerTop, innerTop, innerBottom, outerBottom})
                                   .intersected(roundedRect(QRectF(QPointF(0, 0), QSizeF(frameSize)), 0.0));

    const QPointF top = (outerTop + innerTop) / 2.0;
    const QPointF bottom = (outerBottom + innerBottom) / 2.0;
    drawShadow(painter, strut, 2.5, 170, QPointF(1.5, 2.5));
    // The grain starts above the strut and off to its side, by (-40, -40) on the left and (40,
    // -100) on the right, so the two struts do not show mirrored copies of the same grain.
    Shading::fillTexture(painter, strut, wood,
                         alongGrain(top + QPointF(side * 40.0, -70.0 - side * 30.0), bottom));

    // Across the strut: the light comes from the left.
    const QPointF direction = bottom - top;
    const QPointF normal = QPointF(direction.y(), -direction.x()) / std::hypot(direction.x(), direction.y());
    // Of the two perpendiculars, the one pointing left is taken for either strut. Without this
    // choice the mirrored strut could be lit from the right.
    const QPointF leftward = normal.x() < 0 ? normal : -normal;
    const QPointF centre = (edge(200.0, 0.0) + edge(200.0, width)) / 2.0;
    // The width of 17 is measured level, but the shading runs square to the strut, so the width is
    // projected onto the normal. An upright strut would give 8.5, one leaning at 45 degrees about
    // 6.
    const double halfWidth = width * std::abs(normal.x()) / 2.0;
    Shading::roundBar(painter, strut, centre + leftward * halfWidth, centre - leftward * halfWidth);
    Shading::flatFace(painter, strut, 0.0, bottomY, 0.8);

    // A brass ferrule where the strut stands in the base.
    const double ferruleTop = 338.0;
    const double ferruleBottom = 346.0;
    const QPainterPath ferrule =
        polygonPath(QPolygonF{edge(ferruleTop, width + 1.0), edge(ferruleTop, -1.0),
                              edge(ferruleBottom, -1.0), edge(ferruleBottom, width + 1.0)});
    drawShadow(painter, ferrule, 1.5, 150, QPointF(0.0, 1.5));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Metal::polished(Metal::Kind::Brass, edge(342.0, -1.0), edge(342.0, width + 1.0)));
    painter.drawPath(ferrule);
    painter.restore();
    Shading::bevel(painter, ferrule, 120, 110);
}

// A turned bun foot: a collar under the base, a bead, the bun, and a flat ring it stands on.
void drawFoot(QPainter& painter, const QImage& wood, double cx) {
    QPainterPath bun;
    bun.moveTo(cx - 12.0, 477.0);
    bun.cubicTo(cx - 27.0, 479.0, cx - 27.0, 496.0, cx - 14.0, 499.0);
    bun.lineTo(cx + 14.0, 499.0);
    bun.cubicTo(cx + 27.0, 496.0, cx + 27.0, 479.0, cx + 12.0, 477.0);
    bun.closeSubpath();
    QPainterPath collar;
    collar.addRoundedRect(QRectF(cx - 12.0, 470.0, 24.0, 5.0), 1.0, 1.0);
    QPainterPath bead;
    bead.addRoundedRect(QRectF(cx - 14.5, 474.5, 29.0, 4.0), 2.0, 2.0);
    QPainterPath ring;
    ring.addRoundedRect(QRectF(cx - 18.0, 499.0, 36.0, 6.0), 2.0, 2.0);

    // Turned wood: the grain runs along the axis of the turning.
    const QTransform grain = alongGrain(QPointF(cx - 30.0, 300.0), QPointF(cx - 30.0, 600.0));
    // The bead comes last because it spans 474.5 to 478.5 and hides the gap between the collar,
    // which ends at 475, and the bun, which starts at 477.
    for (const QPainterPath* part : {&collar, &bun, &ring, &bead}) {
        Shading::fillTexture(painter, *part, wood, grain);
        // Shading from the left edge to the right edge of each part makes it look round; the flat
        // shading after the loop adds the change from top to bottom.
        Shading::roundBar(painter, *part, QPointF(part->boundingRect().left(), 0.0),
                          QPointF(part->boundingRect().right(), 0.0), 1.1);
    }
    Shading::flatFace(painter, bun, 477.0, 499.0, 1.0);
    Shading::flatFace(painter, bead, 474.5, 478.5, 1.5);
    Shading::flatFace(painter, ring, 499.0, 505.0, 1.5);
}

void engrave(QPainter& painter, const QPainterPath& text) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 244, 200, 150));
    // The pale copy lies 0.9 lower and is painted first. The dark letters then leave only its
    // lower rim visible, which looks like the lit edge of a cut.
    painter.drawPath(text.translated(0.0, 0.9));
    painter.setBrush(QColor(74, 48, 10, 235));
    painter.drawPath(text);
    painter.restore();
}

QPainterPath centredText(const QFont& font, const QString& text, double centreX, double baseline,
                         double spacing = 0.0) {
    QFont spaced = font;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    QPainterPath path;
    path.addText(0.0, 0.0, spaced, text);
    const QRectF box = path.boundingRect();
    // Only x is centred, and by the drawn outline, so the spacing added after the last letter does
    // not push the word to the left. The baseline is used as given.
    return path.translated(centreX - box.center().x(), baseline);
}

void drawMakerPlate(QPainter& painter) {
    const QRectF area(axis - 84.0, 380.0, 168.0, 64.0);
    const QPainterPath plate = roundedRect(area, 5.0);
    drawShadow(painter, plate, 3.0, 170, QPointF(1.2, 2.0));
    // The brass sheet is as large as the whole frame, so it covers the plate without being
    // shifted.
    Shading::fillTexture(painter, plate, Metal::brushed(frameSize, Metal::Kind::Brass, 77, ratioOf(painter)));
    painter.save();
    painter.setPen(Qt::NoPen);
    QLinearGradient sheen(area.topLeft(), area.bottomRight());
    // Light fades out towards the middle and shade sets in beyond it; between 0.45 and 0.55 the
    // bare brass shows.
    sheen.setColorAt(0.0, QColor(255, 250, 220, 90));
    sheen.setColorAt(0.45, QColor(255, 250, 220, 0));
    sheen.setColorAt(0.55, QColor(80, 50, 0, 0));
    sheen.setColorAt(1.0, QColor(80, 50, 0, 110));
    painter.setBrush(sheen);
    painter.drawPath(plate);
    painter.restore();
    Shading::bevel(painter, plate, 170, 120);

    // A fine engraved border with the maker's name and the model inside.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 244, 200, 140), 0.8));
    // This is the dark border of the second call moved down by half a pixel, painted first so that
    // it shows as a bright lower edge.
    painter.drawRoundedRect(area.adjusted(6.0, 6.5, -6.0, -5.5), 3.0, 3.0);
    painter.setPen(QPen(QColor(74, 48, 10, 200), 0.8));
    painter.drawRoundedRect(area.adjusted(6.0, 6.0, -6.0, -6.0), 3.0, 3.0);
    painter.restore();
    engrave(painter, centredText(Fonts::script(25), QStringLiteral("Tiktavo"), axis, 413.0));
    engrave(painter, centredText(Fonts::serif(9), QStringLiteral("SONTEVA"), axis, 431.0, 3.0));

    for (const double dx : {-76.0, 76.0}) {
        for (const double y : {388.0, 436.0}) {
            // The screws sit 8 pixels inside the edges of the plate: 84 - 76 = 8 across and 388 -
            // 380 = 8 down. There they cover the rounded corners of the border, so they must be
            // painted after it.
            Metal::screw(painter, QPointF(axis + dx, y), 2.6, dx < 0 ? 35.0 : -20.0, Metal::Kind::Brass);
        }
    }
}

void drawBase(QPainter& painter, const QImage& wood) {
    // The plinth spans 362 to 461 and is painted first; the skirt from 459 and the cap down to 363
    // then overlap its ends and hide the joins.
    const QPainterPath plinth = roundedRect(QRectF(axis - 133.0, 362.0, 266.0, 99.0), 2.0);
    Shading::fillTexture(painter, plinth, wood, alongGrain(QPointF(-40.0, 200.0), QPointF(300.0, 200.0)));
    Shading::flatFace(painter, plinth, 362.0, 461.0, 1.2);
    // The plinth's edges are rounded over: light on the left, shade on the right.
    painter.save();
    painter.setPen(Qt::NoPen);
    QLinearGradient sides(axis - 133.0, 0.0, axis + 133.0, 0.0);
    sides.setColorAt(0.0, QColor(0, 0, 0, 150));
    // The stops are fractions of the width of 266: the light on the left peaks at 0.025 * 266 =
    // 6.7 pixels from the edge and is gone at 18.6.
    sides.setColorAt(0.025, QColor(255, 236, 210, 50));
    sides.setColorAt(0.07, QColor(255, 236, 210, 0));
    sides.setColorAt(0.93, QColor(0, 0, 0, 0));
    sides.setColorAt(0.975, QColor(0, 0, 0, 90));
    sides.setColorAt(1.0, QColor(0, 0, 0, 190));
    painter.setBrush(sides);
    painter.drawPath(plinth);
    painter.restore();

    // A moulded groove around the face of the plinth.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    const QRectF groove(axis - 124.0, 370.0, 248.0, 83.0);
    painter.setPen(QPen(QColor(255, 230, 200, 55), 1.0));
    // The light line, shifted by 0.8 down and to the right, goes under the dark one, so the pair
    // reads as a groove and not as a flat outline.
    painter.drawRoundedRect(groove.translated(0.8, 0.8), 3.0, 3.0);
    painter.setPen(QPen(QColor(20, 6, 0, 150), 1.0));
    painter.drawRoundedRect(groove, 3.0, 3.0);
    painter.restore();

    const QPainterPath skirt = roundedRect(QRectF(axis - 143.0, 459.0, 286.0, 13.0), 4.0);
    // The skirt reaches down to 472 and so covers the upper 2 pixels of the foot collars, which
    // start at 470.
    drawShadow(painter, skirt, 3.0, 200, QPointF(0.0, 2.5));
    Shading::fillTexture(painter, skirt, wood, alongGrain(QPointF(-10.0, 150.0), QPointF(300.0, 150.0)));
    Shading::roundBar(painter, skirt, QPointF(0.0, 459.0), QPointF(0.0, 472.0));
    Shading::bevel(painter, skirt, 60, 80);

    const QPainterPath cap = roundedRect(QRectF(axis - 143.0, 349.0, 286.0, 14.0), 4.5);
    drawShadow(painter, cap, 3.5, 210, QPointF(0.0, 2.5));
    Shading::fillTexture(painter, cap, wood, alongGrain(QPointF(-70.0, 50.0), QPointF(300.0, 50.0)));
    Shading::roundBar(painter, cap, QPointF(0.0, 349.0), QPointF(0.0, 363.0));
    Shading::bevel(painter, cap, 70, 80);
}

// The arc that caps the fan, round the pivot just beyond the pendulum's tip.
void drawTopArc(QPainter& painter, const QImage& wood) {
    const double width = 11.0;
    const QPointF pivot(axis, SwingOpening::pivotY);
    QPainterPath outer;
    outer.addEllipse(pivot, SwingOpening::radius + width, SwingOpening::radius + width);
    QPainterPath inner;
    inner.addEllipse(pivot, SwingOpening::radius, SwingOpening::radius);
    const QPainterPath arc =
        outer.subtracted(inner).intersected(roundedRect(QRectF(0.0, 0.0, frameSize.width(), 80.0), 0.0));
    drawShadow(painter, arc, 2.5, 190, QPointF(0.0, 2.5));
    Shading::fillTexture(painter, arc, wood, alongGrain(QPointF(-120.0, -80.0), QPointF(300.0, -80.0)));
    Shading::roundBar(painter, arc, QPointF(0.0, 0.0), QPointF(0.0, 14.0));
    Shading::bevel(painter, arc, 60, 60);
    for (const double dx : {-55.0, 55.0}) {
        const double r = SwingOpening::radius + width / 2.0;
        // The screws sit on the circle halfway through the wood, 5.5 pixels outside the swing
        // radius. Their height follows from Pythagoras, which requires that radius to be larger
        // than the 55 pixels of sideways offset.
        const QPointF at(axis + dx, SwingOpening::pivotY - std::sqrt(r * r - dx * dx));
        Metal::screw(painter, at, 2.4, dx < 0 ? 60.0 : 10.0, Metal::Kind::Brass);
    }
}

void drawPivotPlate(QPainter& painter) {
    // A plate of pale wood whose upper edge arches over the pivot, with rounded ends.
    QPainterPath plate;
    plate.moveTo(axis - 30.0, 362.5);
    plate.cubicTo(axis - 39.0, 362.5, axis - 39.5, 349.5, axis - 31.0, 348.0);
    // The control points at 343 are not reached: the middle of this curve lies at (348 + 3 * 343 +
    // 3 * 343 + 348) / 8 = 344.25, which is the top of the plate.
    plate.cubicTo(axis - 18.0, 343.0, axis + 18.0, 343.0, axis + 31.0, 348.0);
    plate.cubicTo(axis + 39.5, 349.5, axis + 39.0, 362.5, axis + 30.0, 362.5);
    plate.closeSubpath();

    drawShadow(painter, plate, 2.5, 200, QPointF(1.0, 1.8));
    const QImage maple =
        WoodGrain::plank(QSize(120, 40), WoodGrain::maple(), 31, 7.0, 1.0, 0, ratioOf(painter));
    // The plank of 120 x 40 starts at (94.5, 336) and so extends past the plate on all sides.
    Shading::fillTexture(painter, plate, maple,
                         alongGrain(QPointF(axis - 60.0, 336.0), QPointF(axis + 60.0, 336.0)));
    Shading::roundBar(painter, plate, QPointF(0.0, 343.0), QPointF(0.0, 362.5), 0.7);
    Shading::bevel(painter, plate, 150, 110);
    // The screw marks the point about which the pendulum swings, on the axis at height 350.
    Metal::screw(painter, QPointF(axis, 350.0), 4.2, 28.0, Metal::Kind::Steel);
}

} // namespace

QImage FramePicture::frame(qreal ratio) {
    QImage canvas = DeviceLayer::Make(frameSize, ratio, QImage::Format_ARGB32_Premultiplied);
    const QImage wood = WoodGrain::plank(QSize(420, 420), WoodGrain::mahogany(), 7, 13.0, 1.0, 0, ratio);
    {
        // The painter lives in its own block so that it has finished before the canvas is
        // converted.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        drawStrut(painter, wood, -1);
        drawStrut(painter, wood, 1);
        drawTopArc(painter, wood);
        // The feet stand 104 pixels to either side of the axis and have to come before the base,
        // whose skirt covers their tops.
        drawFoot(painter, wood, axis - 104.0);
        drawFoot(painter, wood, axis + 104.0);
        drawBase(painter, wood);
        drawMakerPlate(painter);
        drawPivotPlate(painter);
    }
    return canvas.convertToFormat(QImage::Format_RGB32);
}

QImage FramePicture::pivotPlate(const QImage& frame) {
    const qreal ratio = frame.devicePixelRatio();
    // Cut from the finished frame, the plate brings its shadow and the wood around it along, so
    // its edges continue the frame when it is laid at the same place. The area is converted from
    // logical to device pixels for the copy.
    QImage plate = frame.copy(DeviceLayer::Rect(pivotPlateArea, ratio));
    plate.setDevicePixelRatio(ratio);
    return plate;
}
