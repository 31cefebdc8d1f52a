/*
 * Paints the plain window's instrument in one pass and cuts the overlay pictures from the result.
 * The outline comes from a few heights, a linear half width and the swing opening; each part is
 * then built up as shadow, wood or metal, and shading. The parts go on from back to front, and
 * later ones hide the joins of earlier ones, so the order of the calls in body() matters. Planks
 * and shadows are rendered at the ratio of the canvas, which the helpers read from the painter.
 */
#include "BodyPicture.h"

#include "DeviceLayer.h"
#include "Fonts.h"
#include "LogoPicture.h"
#include "Metal.h"
#include "Shading.h"
#include "SwingOpening.h"
#include "WoodGrain.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The pendulum line covers the pixel columns 152 to 156, so the body is symmetric about 154.5.
constexpr double axis = 154.5;
constexpr QPointF pivot(154.5, 350.0);
constexpr QSize bodySize(308, 506);
constexpr double bodyTop = 8.0;
constexpr double bodyBottom = 476.0;
constexpr double panelTop = 356.0;
constexpr double panelBottom = 466.0;

// Half the width of the body's front at height y: the pyramid widens downwards.
double halfWidth(double y) {
    // At the top, y = 8, this gives 46; at the bottom, y = 476, it gives 46 + 0.185 * 468 =
    // 132.58. The panel and the winding key take their places from it too, so a new slope moves
    // them along with the body.
    return 46.0 + 0.185 * (y - bodyTop);
}

QPainterPath polygonPath(const QPolygonF& polygon) {
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

// A closed polygon whose corners are rounded off, each with its own radius.
QPainterPath roundedPolygon(const std::vector<QPointF>& corners, const std::vector<double>& radii) {
    QPainterPath path;
    const std::size_t count = corners.size();
    // Each corner is cut off at r along both of its sides and bridged by a curve that has the
    // corner itself as control point. The indices wrap, so the first corner also sees the last
    // one. The function needs one radius for each corner, and neighbouring corners must differ,
    // because the side lengths are divisors.
    for (std::size_t i = 0; i < count; ++i) {
        const QPointF previous = corners[(i + count - 1) % count];
        const QPointF corner = corners[i];
        const QPointF next = corners[(i + 1) % count];
        const QPointF in = previous - corner;
        const QPointF out = next - corner;
        const double inLength = std::hypot(in.x(), in.y());
        const double outLength = std::hypot(out.x(), out.y());
        // At most half of either side is used, so the curves of two neighbouring corners can meet
        // but not overlap.
        const double r = std::min({radii[i], inLength / 2.0, outLength / 2.0});
        const QPointF start = corner + in * (r / inLength);
        const QPointF end = corner + out * (r / outLength);
        if (i == 0) {
            path.moveTo(start);
        } else {
            path.lineTo(start);
        }
        path.quadTo(corner, end);
    }
    path.closeSubpath();
    return path;
}

// The lower part of the body is a pyramid widening downwards; above its waist the body
// widens again round the fan in which the pendulum swings, up to an arc over the pivot.
QPainterPath bodyPath() {
    const double border = 11.0;
    // The pyramid and the swing opening widened by the border are merged into one outline, so
    // shadow, wood and bevel treat them as a single piece. The last step trims whatever the fan
    // pushes beyond the 308 x 506 picture.
    return polygonPath(QPolygonF{{axis - halfWidth(bodyTop), bodyTop},
                                 {axis + halfWidth(bodyTop), bodyTop},
                                 {axis + halfWidth(bodyBottom), bodyBottom},
                                 {axis - halfWidth(bodyBottom), bodyBottom}})
        .united(SwingOpening::path(border))
        .intersected(polygonPath(QPolygonF{{0.0, 0.0}, {308.0, 0.0}, {308.0, 506.0}, {0.0, 506.0}}));
}

QPainterPath panelPath() {
    const double inset = 15.0;
    // The inset of 15 follows the slope of the body: the panel runs from x = 59.1 to 249.9 at its
    // top and from 38.8 to 270.2 at its bottom.
    return roundedPolygon({{axis - halfWidth(panelTop) + inset, panelTop},
                           {axis + halfWidth(panelTop) - inset, panelTop},
                           {axis + halfWidth(panelBottom) - inset, panelBottom},
                           {axis - halfWidth(panelBottom) + inset, panelBottom}},
                          {5.0, 5.0, 5.0, 5.0});
}

QTransform verticalGrain(double x) {
    // A texture point (u, v) lands at (x - v, u). With x = 420, the 560 x 420 plank of the case
    // covers x from 0 to 420 and y from 0 to 560, which is more than the whole picture.
    QTransform transform;
    transform.translate(x, 0.0);
    transform.rotate(90.0);
    return transform;
}

// The ratio of the picture the painter draws on.
qreal ratioOf(const QPainter& painter) {
    // Planks and shadows are made at this ratio, so that their pixels match those of the canvas
    // and are not stretched when drawn.
    return painter.device()->devicePixelRatio();
}

void drawShadow(QPainter& painter, const QPainterPath& shape, double radius, int alpha, QPointF offset) {
    // The shape is moved before it is blurred, and the shadow picture is as large as the body, so
    // it is drawn at the origin. Call this before painting the shape, which then covers the inner
    // part of its own shadow.
    painter.drawImage(QPointF(0, 0), Shading::softShadow(bodySize, ratioOf(painter), shape.translated(offset),
                                                         radius, QColor(0, 0, 0, alpha)));
}

// A part cut from the finished body, at the body's ratio.
QImage cut(const QImage& body, const QRect& area) {
    const qreal ratio = body.devicePixelRatio();
    // The area is in logical pixels, while QImage::copy counts device pixels, hence the
    // conversion.
    QImage part = body.copy(DeviceLayer::Rect(area, ratio));
    part.setDevicePixelRatio(ratio);
    return part;
}

void drawBackground(QPainter& painter) {
    QLinearGradient sky(0.0, 0.0, 0.0, bodySize.height());
    sky.setColorAt(0.0, QColor(10, 22, 58));
    sky.setColorAt(0.45, QColor(22, 52, 112));
    sky.setColorAt(1.0, QColor(46, 100, 178));
    // This fill covers the whole canvas with opaque colour, so all later translucent layers have a
    // ground to blend with.
    painter.fillRect(QRect(QPoint(0, 0), bodySize), sky);
    QRadialGradient vignette(QPointF(154.0, 300.0), 360.0);
    // Up to 0.55 * 360 = 198 pixels from the centre nothing is darkened. The upper corners are
    // about 337 pixels away, so they come close to the full darkening without reaching it.
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1.0, QColor(0, 0, 10, 120));
    painter.fillRect(QRect(QPoint(0, 0), bodySize), vignette);
}

void drawCase(QPainter& painter, const QImage& wood) {
    const QPainterPath front = bodyPath();
    drawShadow(painter, front, 7.0, 170, QPointF(5.0, 5.0));
    Shading::fillTexture(painter, front, wood, verticalGrain(420.0));

    // The rounded edges of the body: lit on the left, in shade on the right.
    Shading::flatFace(painter, front, bodyTop, bodyBottom, 1.0);
    // The same outline is stroked twice, with the clip limited first to the left half and then to
    // the right; the second clip replaces the first. The restore is needed to lift the clip, which
    // would otherwise cut the plinth down to its right half.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setClipRect(QRectF(0.0, 0.0, axis, bodySize.height()));
    painter.setPen(QPen(QColor(255, 236, 205, 60), 5.0));
    painter.drawPath(front);
    painter.setClipRect(QRectF(axis, 0.0, bodySize.width() - axis, bodySize.height()));
    painter.setPen(QPen(QColor(0, 0, 0, 90), 5.0));
    painter.drawPath(front);
    painter.restore();
    Shading::bevel(painter, front, 60, 90);

    // The plinth: a rounded moulding over a wide block.
    QPainterPath block;
    block.addRoundedRect(QRectF(axis - 146.0, 480.0, 292.0, 20.0), 3.0, 3.0);
    drawShadow(painter, block, 5.0, 190, QPointF(3.0, 4.0));
    // Without a rotation the grain runs level here, across the upright grain of the case. Block
    // and moulding use different offsets, so they take their grain from different places on the
    // plank.
    Shading::fillTexture(painter, block, wood, QTransform::fromTranslate(-30.0, -120.0));
    Shading::flatFace(painter, block, 480.0, 500.0, 1.4);
    Shading::bevel(painter, block, 80, 110);
    QPainterPath moulding;
    // Painted last, from 471 to 481, the moulding hides both the lower edge of the body at 476 and
    // the top edge of the block at 480.
    moulding.addRoundedRect(QRectF(axis - 141.0, 471.0, 282.0, 10.0), 4.5, 4.5);
    drawShadow(painter, moulding, 2.5, 190, QPointF(0.0, 2.0));
    Shading::fillTexture(painter, moulding, wood, QTransform::fromTranslate(-80.0, -300.0));
    Shading::roundBar(painter, moulding, QPointF(0.0, 471.0), QPointF(0.0, 481.0));
}

void drawWindow(QPainter& painter) {
    const QPainterPath window = SwingOpening::path();
    // A brass bead round the opening; the opening itself stays pure black, so that the pendulum
    // drawn into it shows its true grey.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 120), 6.0));
    painter.drawPath(window.translated(-0.8, -0.8));
    painter.setPen(QPen(Metal::polished(Metal::Kind::Brass, QPointF(0.0, 0.0), QPointF(308.0, 360.0)), 3.6));
    painter.drawPath(window);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // The black fill must come after both strokes: they are centred on the outline, and the fill
    // covers their inner halves. Of the 3.6 pixel bead, 1.8 pixels remain visible outside the
    // opening.
    painter.drawPath(window);
    painter.restore();
}

void drawPanel(QPainter& painter) {
    // Pale maple whose grain repeats every 108 pixels, the distance between the two lamps.
    const int lampDistance = BodyPicture::rightLampArea.left() - BodyPicture::leftLampArea.left();
    // The period is 200 - 92 = 108. Passing the distance computed from the two lamp areas keeps
    // the grain in step if a lamp is moved; with another period, a lamp picture laid on the other
    // side would show a seam.
    const QImage maple =
        WoodGrain::plank(bodySize, WoodGrain::maple(), 53, 7.0, 0.35, lampDistance, ratioOf(painter));
    const QPainterPath panel = panelPath();
    // This shadow is shifted up and to the left, against the direction of the shadows under the
    // case and the rims.
    drawShadow(painter, panel, 2.0, 130, QPointF(-1.0, -1.0));
    Shading::fillTexture(painter, panel, maple);
    Shading::flatFace(painter, panel, panelTop, panelBottom, 0.9);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(120, 70, 20, 160), 1.0));
    painter.drawPath(panel);
    // A brass inlay line inside the panel's edge.
    const QPainterPath inlay = roundedPolygon({{axis - halfWidth(panelTop) + 20.0, panelTop + 5.0},
                                               {axis + halfWidth(panelTop) - 20.0, panelTop + 5.0},
                                               {axis + halfWidth(panelBottom) - 20.0, panelBottom - 5.0},
                                               {axis - halfWidth(panelBottom) + 20.0, panelBottom - 5.0}},
                                              {3.0, 3.0, 3.0, 3.0});
    painter.setPen(QPen(QColor(255, 244, 214, 150), 1.0));
    // The pale copy, shifted by 0.7, goes first, so that the brass line leaves only a thin bright
    // edge of it showing. Both run 5 pixels inside the edge of the panel.
    painter.drawPath(inlay.translated(0.7, 0.7));
    painter.setPen(QPen(QColor(158, 112, 36), 1.1));
    painter.drawPath(inlay);
    painter.restore();
}

// A polished brass rim round a control that is laid over the body.
void drawRim(QPainter& painter, const QRectF& rect, double radius) {
    QPainterPath rim;
    rim.addRoundedRect(rect, radius, radius);
    drawShadow(painter, rim, 2.0, 150, QPointF(1.0, 1.5));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Metal::polished(Metal::Kind::Brass, rect.topLeft(), rect.bottomRight()));
    painter.drawPath(rim);
    painter.setBrush(QColor(20, 12, 4));
    // The dark well leaves 2 pixels of brass all round: the 54 x 39 rim of the display encloses a
    // well of 50 x 35. The smaller corner radius keeps the inner corners in proportion.
    painter.drawRoundedRect(rect.adjusted(2.0, 2.0, -2.0, -2.0), radius * 0.6, radius * 0.6);
    painter.restore();
}

void drawLamp(QPainter& painter, QRect area, bool red) {
    const QPointF centre = QRectF(area).center();
    painter.save();
    painter.setPen(Qt::NoPen);
    // A chrome ring sunk into the panel.
    painter.setBrush(QColor(60, 30, 0, 90));
    // The rings are the same for both lamps; only the glass, within 7.3 pixels of the centre,
    // depends on the colour. The lamp pictures can therefore change places without a break at
    // their edges.
    painter.drawEllipse(centre + QPointF(0.5, 0.7), 9.8, 9.8);
    painter.setBrush(
        Metal::polished(Metal::Kind::Steel, centre - QPointF(9.0, 9.0), centre + QPointF(9.0, 9.0)));
    painter.drawEllipse(centre, 9.4, 9.4);
    painter.setBrush(QColor(20, 20, 24));
    painter.drawEllipse(centre, 7.9, 7.9);

    // The glass ball, lit from inside and catching the light of the room.
    const QColor glow = red ? QColor(255, 170, 150) : QColor(170, 220, 255);
    const QColor body = red ? QColor(226, 24, 20) : QColor(30, 108, 235);
    const QColor edge = red ? QColor(100, 0, 0) : QColor(6, 26, 104);
    // The third argument is the focal point, which puts the brightest spot to the upper left. The
    // lower right of the glass lies up to about 10 pixels from the gradient's centre, beyond its
    // radius of 9, and keeps the edge colour.
    QRadialGradient ball(centre + QPointF(-1.8, -2.2), 9.0, centre + QPointF(-2.2, -2.8));
    ball.setColorAt(0.0, glow);
    ball.setColorAt(0.35, body);
    ball.setColorAt(1.0, edge);
    painter.setBrush(ball);
    painter.drawEllipse(centre, 7.3, 7.3);
    QRadialGradient bounce(centre + QPointF(1.5, 4.5), 4.5);
    bounce.setColorAt(0.0, QColor(glow.red(), glow.green(), glow.blue(), 110));
    bounce.setColorAt(1.0, QColor(glow.red(), glow.green(), glow.blue(), 0));
    painter.setBrush(bounce);
    painter.drawEllipse(centre, 7.3, 7.3);
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawEllipse(centre + QPointF(-2.6, -3.0), 1.9, 1.3);
    painter.restore();
}

void drawPrinting(QPainter& painter) {
    QPainterPath words;
    words.addText(0.0, 0.0, Fonts::serif(12, true), QStringLiteral("Beats / min"));
    const QRectF box = words.boundingRect();
    // The words are centred by their drawn outline, not by the font's advance widths. The middle
    // is 155.5, that of the display rim above: 128.5 + 54 / 2.
    words.translate(155.5 - box.center().x(), 414.0);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 240, 210, 120));
    painter.drawPath(words.translated(0.0, 0.8));
    painter.setBrush(QColor(60, 30, 12));
    painter.drawPath(words);
    painter.restore();
}

// A butterfly winding key on a short shaft, sticking out of the body's right side.
void drawWindingKey(QPainter& painter) {
    const double y = 300.0;
    // At y = 300 the half width is 46 + 0.185 * 292 = 100.02, so the side lies at x = 254.52. The
    // shaft starts 3 pixels inside it, so that no gap shows along the sloping edge.
    const double side = axis + halfWidth(y);
    QPainterPath shaft;
    shaft.addRoundedRect(QRectF(side - 3.0, y - 3.5, 16.0, 7.0), 1.5, 1.5);
    QPainterPath collar;
    collar.addRoundedRect(QRectF(side - 1.0, y - 5.5, 3.5, 11.0), 1.0, 1.0);
    const double cx = side + 20.0;
    QPainterPath wings;
    // Four curves, mirrored about cx and y, form an upper and a lower lobe, each 20 pixels high,
    // joined by a waist 5 pixels wide.
    wings.moveTo(cx - 2.5, y);
    wings.cubicTo(cx - 11.0, y - 6.0, cx - 9.0, y - 20.0, cx, y - 20.0);
    wings.cubicTo(cx + 9.0, y - 20.0, cx + 11.0, y - 6.0, cx + 2.5, y);
    wings.cubicTo(cx + 11.0, y + 6.0, cx + 9.0, y + 20.0, cx, y + 20.0);
    wings.cubicTo(cx - 9.0, y + 20.0, cx - 11.0, y + 6.0, cx - 2.5, y);
    wings.closeSubpath();

    // Shaft and wings are united so that they cast one shadow; two separate ones would darken each
    // other where they overlap.
    QPainterPath key = shaft.united(wings);
    drawShadow(painter, key, 3.0, 160, QPointF(3.0, 4.0));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Metal::polished(Metal::Kind::Brass, QPointF(0.0, y - 3.5), QPointF(0.0, y + 3.5)));
    painter.drawPath(shaft);
    painter.setBrush(
        Metal::polished(Metal::Kind::Brass, QPointF(cx - 10.0, y - 20.0), QPointF(cx + 10.0, y + 20.0)));
    painter.drawPath(wings);
    painter.setBrush(Metal::polished(Metal::Kind::Brass, QPointF(0.0, y - 5.5), QPointF(0.0, y + 5.5)));
    painter.drawPath(collar);
    // The hub where the wings meet the shaft.
    painter.setBrush(
        Metal::polished(Metal::Kind::Brass, QPointF(cx - 4.0, y - 4.0), QPointF(cx + 4.0, y + 4.0)));
    painter.drawEllipse(QPointF(cx, y), 3.6, 3.6);
    painter.restore();
    Shading::bevel(painter, wings, 120, 90);
}

void drawPivotPlate(QPainter& painter) {
    QPainterPath plate;
    plate.addRoundedRect(QRectF(axis - 37.0, 343.0, 74.0, 19.5), 9.5, 9.5);
    drawShadow(painter, plate, 2.5, 200, QPointF(1.0, 1.8));
    const QImage walnut =
        WoodGrain::plank(QSize(120, 40), WoodGrain::walnut(), 61, 5.0, 1.0, 0, ratioOf(painter));
    // The 120 x 40 plank is laid from (94.5, 336) and so covers the whole plate, which spans x
    // from 117.5 to 191.5 and y from 343 to 362.5.
    Shading::fillTexture(painter, plate, walnut, QTransform::fromTranslate(axis - 60.0, 336.0));
    Shading::roundBar(painter, plate, QPointF(0.0, 343.0), QPointF(0.0, 362.5), 0.8);
    Shading::bevel(painter, plate, 110, 110);
    Metal::screw(painter, pivot, 4.2, 28.0, Metal::Kind::Brass);
}

} // namespace

QImage BodyPicture::body(qreal ratio) {
    QImage canvas = DeviceLayer::Make(bodySize, ratio, QImage::Format_ARGB32_Premultiplied);
    const QImage cherry = WoodGrain::plank(QSize(560, 420), WoodGrain::cherry(), 19, 15.0, 1.0, 0, ratio);
    {
        // The inner block ends the painter before the canvas is converted.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        drawBackground(painter);
        drawCase(painter, cherry);
        drawWindingKey(painter);
        // The opening has to follow the case, whose wood would cover it, and precede the pivot
        // plate, which is painted on top of everything else.
        drawWindow(painter);
        drawPanel(painter);
        drawRim(painter, QRectF(128.5, 364.5, 54.0, 39.0), 4.0);
        drawRim(painter, QRectF(65.5, 436.5, 82.0, 31.0), 4.0);
        drawRim(painter, QRectF(165.5, 436.5, 82.0, 31.0), 4.0);
        // The lamps need the finished panel beneath them, since their pictures are cut out
        // together with the wood around them.
        drawLamp(painter, leftLampArea, false);
        drawLamp(painter, rightLampArea, true);
        drawPrinting(painter);
        LogoPicture::draw(painter, QRectF(2.0, 1.0, 56.0, 14.0));
        drawPivotPlate(painter);
    }
    return canvas.convertToFormat(QImage::Format_RGB32);
}

QImage BodyPicture::pivotPlate(const QImage& body) {
    // Expects the finished picture from body(), with its ratio still set: the cut takes along the
    // shadow of the plate and whatever surrounds it.
    return cut(body, pivotPlateArea);
}

QImage BodyPicture::lamp(const QImage& body, bool red) {
    // Each colour is taken from the place where body() painted it, red on the right and blue on
    // the left.
    return cut(body, red ? rightLampArea : leftLampArea);
}
