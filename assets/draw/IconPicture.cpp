/*
 * Paints the two program icons as vector shapes in a fixed 256-unit square, so one set of
 * coordinates serves every size. render makes a transparent image, scales the painter and tells
 * the drawing function how many units one pixel covers, which decides whether wood grain and small
 * parts appear and how wide thin lines become. Both drawing functions work from back to front, so
 * later parts hide the ends of earlier ones. The helpers share the painter's state and fill shapes
 * with the pen off, so code that sets a pen turns it off again.
 */
#include "IconPicture.h"

#include "Metal.h"
#include "Shading.h"
#include "WoodGrain.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Icons are drawn in a square of 256 units, whatever their size in pixels.
constexpr double units = 256.0;

QPainterPath polygonPath(const QPolygonF& polygon) {
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Icons of 48 pixels and more show wood grain, screws and the arrow on the weight.
bool detailed(double unitsPerPixel) {
    // The limit is 256 / 48 = 5.33 units per pixel. A 48-pixel icon meets it exactly and counts as
    // detailed, while a 32-pixel one has 8 units per pixel and does not.
    return unitsPerPixel <= units / 48.0;
}

// A line width that stays at least one pixel wide, whatever the icon's size.
double atLeastPixel(double width, double unitsPerPixel) {
    // At 32 pixels one pixel is 8 units, so a 6-unit rod is drawn 8 units wide; at 256 pixels it
    // keeps its 6.
    return std::max(width, unitsPerPixel);
}

void drawTile(QPainter& painter, const QColor& top, const QColor& bottom, const QColor& rim) {
    const QPainterPath tile = roundedRect(QRectF(8.0, 8.0, 240.0, 240.0), 46.0);
    QLinearGradient fill(0.0, 8.0, 0.0, 248.0);
    fill.setColorAt(0.0, top);
    fill.setColorAt(1.0, bottom);
    painter.setBrush(fill);
    painter.drawPath(tile);
    QLinearGradient gloss(0.0, 8.0, 0.0, 130.0);
    gloss.setColorAt(0.0, QColor(255, 255, 255, 40));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setBrush(gloss);
    painter.drawPath(tile);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(rim, 4.0));
    // A 4-unit pen reaches 2 units to either side of its path. Insetting the path by 2 and cutting
    // the radius from 46 to 44 keeps the rim's outer edge on the tile's edge.
    painter.drawPath(roundedRect(QRectF(10.0, 10.0, 236.0, 236.0), 44.0));
    painter.setPen(Qt::NoPen);
}

// Falls back to one flat brown when the icon is too small for grain; the wood and its angle in
// degrees then have no effect. That branch draws with the painter's current pen, so the pen must
// be off or the shape gets an outline.
void fillWood(QPainter& painter, double unitsPerPixel, const QPainterPath& shape, const QImage& wood,
              double grainAngle) {
    if (detailed(unitsPerPixel)) {
        QTransform grain;
        grain.rotate(grainAngle);
        Shading::fillTexture(painter, shape, wood, grain);
    } else {
        painter.setBrush(QColor(160, 78, 36));
        painter.drawPath(shape);
    }
}

// The angle is in radians: zero points straight up and positive leans right. length and weightAt
// are distances from the pivot along the rod. With pivot (128, 184), angle 0.18 and length 126 the
// tip lands near (150.6, 60), and a weight at 84 near (143, 101.4).
void drawPendulum(QPainter& painter, double unitsPerPixel, QPointF pivot, double angle, double length,
                  double weightAt) {
    const QPointF direction(std::sin(angle), -std::cos(angle));
    const QPointF tip = pivot + direction * length;
    painter.setPen(
        QPen(QColor(205, 208, 214), atLeastPixel(6.0, unitsPerPixel), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(pivot, tip);
    painter.setPen(Qt::NoPen);

    painter.save();
    painter.translate(pivot + direction * weightAt);
    // QPainter turns in degrees, clockwise on the screen because y grows downwards, which matches
    // the sign of the direction above: 0.18 radians become about 10.3 degrees and the weight stays
    // square to the rod.
    painter.rotate(angle * 180.0 / std::numbers::pi);
    const QRectF weight(-17.0, -15.0, 34.0, 30.0);
    painter.setBrush(Metal::polished(Metal::Kind::Steel, weight.topLeft(), weight.topRight()));
    painter.drawRoundedRect(weight, 8.0, 8.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(40, 42, 46), atLeastPixel(2.0, unitsPerPixel)));
    painter.drawRoundedRect(weight, 8.0, 8.0);
    if (detailed(unitsPerPixel)) {
        painter.setPen(QPen(QColor(40, 42, 46), 3.5));
        painter.drawLine(QPointF(0.0, -9.0), QPointF(0.0, 9.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 42, 46));
        painter.drawPolygon(QPolygonF{{0.0, -11.0}, {5.5, -4.5}, {-5.5, -4.5}});
        painter.drawPolygon(QPolygonF{{0.0, 11.0}, {5.5, 4.5}, {-5.5, 4.5}});
    }
    painter.restore();
    painter.setPen(Qt::NoPen);
}

void drawExtended(QPainter& painter, double unitsPerPixel) {
    const QImage wood = WoodGrain::plank(QSize(300, 300), WoodGrain::mahogany(), 7, 10.0);
    drawTile(painter, QColor(44, 42, 46), QColor(4, 4, 6), QColor(255, 255, 255, 28));

    for (const int side : {-1, 1}) {
        const QPointF outerTop(128.0 + side * 38.0, 42.0);
        const QPointF innerTop(128.0 + side * 24.0, 42.0);
        const QPointF innerBottom(128.0 + side * 64.0, 186.0);
        const QPointF outerBottom(128.0 + side * 82.0, 186.0);
        const QPainterPath strut = polygonPath(QPolygonF{outerTop, innerTop, innerBottom, outerBottom});
        // The texture turns with the strut. The right strut's centre line moves 42 units outwards
        // over a drop of 144, about 74 degrees from the x axis, and gets 75; the left one mirrors
        // it with 105.
        fillWood(painter, unitsPerPixel, strut, wood, 90.0 - side * 15.0);
        // Across the strut at half its height, from its left edge to its right edge.
        const QPointF outerMiddle = (outerTop + outerBottom) / 2.0;
        const QPointF innerMiddle = (innerTop + innerBottom) / 2.0;
        Shading::roundBar(painter, strut, side < 0 ? outerMiddle : innerMiddle,
                          side < 0 ? innerMiddle : outerMiddle, 0.6);
    }
    const QPainterPath bar = roundedRect(QRectF(84.0, 30.0, 88.0, 16.0), 8.0);
    fillWood(painter, unitsPerPixel, bar, wood, 0.0);
    Shading::roundBar(painter, bar, QPointF(0.0, 30.0), QPointF(0.0, 46.0));

    drawPendulum(painter, unitsPerPixel, QPointF(128.0, 184.0), 0.18, 126.0, 84.0);

    // The base is painted after the pendulum, so the cap covers the rod's lower end at y = 184.
    // The cap itself waits until the plinth is filled, since the two overlap between 194 and 196.
    const QPainterPath cap = roundedRect(QRectF(36.0, 180.0, 184.0, 16.0), 6.0);
    const QPainterPath plinth = roundedRect(QRectF(46.0, 194.0, 164.0, 30.0), 3.0);
    fillWood(painter, unitsPerPixel, plinth, wood, 0.0);
    Shading::flatFace(painter, plinth, 194.0, 224.0, 1.5);
    for (const double x : {68.0, 188.0}) {
        const QPainterPath foot = roundedRect(QRectF(x - 14.0, 222.0, 28.0, 14.0), 6.0);
        fillWood(painter, unitsPerPixel, foot, wood, 90.0);
        Shading::roundBar(painter, foot, QPointF(x - 14.0, 0.0), QPointF(x + 14.0, 0.0));
    }
    fillWood(painter, unitsPerPixel, cap, wood, 0.0);
    Shading::roundBar(painter, cap, QPointF(0.0, 180.0), QPointF(0.0, 196.0));
    painter.setBrush(Metal::polished(Metal::Kind::Brass, QPointF(84.0, 200.0), QPointF(172.0, 220.0)));
    painter.drawRoundedRect(QRectF(84.0, 201.0, 88.0, 17.0), 3.0, 3.0);

    QPainterPath plate;
    plate.addRoundedRect(QRectF(104.0, 174.0, 48.0, 18.0), 9.0, 9.0);
    painter.setBrush(QColor(232, 200, 146));
    painter.drawPath(plate);
    Shading::roundBar(painter, plate, QPointF(0.0, 174.0), QPointF(0.0, 192.0), 0.7);
    if (detailed(unitsPerPixel)) {
        Metal::screw(painter, QPointF(128.0, 183.0), 5.0, 30.0, Metal::Kind::Steel);
    }
}

void drawPlain(QPainter& painter, double unitsPerPixel) {
    const QImage wood = WoodGrain::plank(QSize(300, 300), WoodGrain::cherry(), 19, 12.0);
    drawTile(painter, QColor(40, 96, 184), QColor(10, 26, 70), QColor(255, 255, 255, 40));

    const QPainterPath body =
        polygonPath(QPolygonF{{98.0, 34.0}, {158.0, 34.0}, {214.0, 218.0}, {42.0, 218.0}});
    fillWood(painter, unitsPerPixel, body, wood, 90.0);
    Shading::flatFace(painter, body, 34.0, 218.0, 1.2);
    painter.setBrush(QColor(255, 236, 205, 50));
    painter.drawPolygon(QPolygonF{{98.0, 34.0}, {106.0, 34.0}, {52.0, 218.0}, {42.0, 218.0}});
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawPolygon(QPolygonF{{150.0, 34.0}, {158.0, 34.0}, {214.0, 218.0}, {204.0, 218.0}});

    // The window opens like the swing, from the pivot upwards, up to the body's sides.
    QPainterPath window;
    window.moveTo(128.0, 172.0);
    window.lineTo(93.0, 111.0);
    window.quadTo(86.0, 100.0, 90.0, 90.0);
    window.lineTo(103.0, 50.0);
    window.lineTo(153.0, 50.0);
    window.lineTo(166.0, 90.0);
    window.quadTo(170.0, 100.0, 163.0, 111.0);
    window.closeSubpath();
    painter.setBrush(Qt::NoBrush);
    // The outline goes first, with half its width inside the window. The black fill then covers
    // that inner half, which leaves a brass rim of about 2.5 units when the pen is 5 wide.
    painter.setPen(QPen(Metal::polished(Metal::Kind::Brass, QPointF(60.0, 40.0), QPointF(200.0, 190.0)),
                        atLeastPixel(5.0, unitsPerPixel)));
    painter.drawPath(window);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(window);

    drawPendulum(painter, unitsPerPixel, QPointF(128.0, 172.0), -0.17, 116.0, 72.0);

    const QPainterPath panel = roundedRect(QRectF(70.0, 170.0, 116.0, 40.0), 6.0);
    painter.setBrush(QColor(236, 206, 150));
    painter.drawPath(panel);
    Shading::flatFace(painter, panel, 170.0, 210.0, 1.0);
    for (const bool red : {false, true}) {
        const QPointF centre(red ? 160.0 : 96.0, 190.0);
        // The gradient's centre sits up and to the left of the lamp's, which puts the highlight
        // there. The far rim is 11 + 5 = 16 units from it, beyond the radius of 12, and so keeps
        // the darkest colour.
        QRadialGradient ball(centre - QPointF(3.0, 4.0), 12.0);
        ball.setColorAt(0.0, red ? QColor(255, 190, 170) : QColor(190, 230, 255));
        ball.setColorAt(0.4, red ? QColor(226, 24, 20) : QColor(30, 108, 235));
        ball.setColorAt(1.0, red ? QColor(110, 0, 0) : QColor(6, 26, 104));
        painter.setBrush(ball);
        painter.drawEllipse(centre, 11.0, 11.0);
    }
    QPainterPath plate;
    plate.addRoundedRect(QRectF(108.0, 164.0, 40.0, 16.0), 8.0, 8.0);
    painter.setBrush(QColor(110, 72, 42));
    painter.drawPath(plate);
    Shading::roundBar(painter, plate, QPointF(0.0, 164.0), QPointF(0.0, 180.0), 0.7);

    const QPainterPath cap = roundedRect(QRectF(92.0, 26.0, 72.0, 12.0), 5.0);
    fillWood(painter, unitsPerPixel, cap, wood, 0.0);
    Shading::roundBar(painter, cap, QPointF(0.0, 26.0), QPointF(0.0, 38.0));
    const QPainterPath plinth = roundedRect(QRectF(32.0, 214.0, 192.0, 20.0), 5.0);
    fillWood(painter, unitsPerPixel, plinth, wood, 0.0);
    Shading::roundBar(painter, plinth, QPointF(0.0, 214.0), QPointF(0.0, 234.0));
}

// Draws an icon of the given size in the 256-unit square, on a transparent ground.
QImage render(int size, void (*draw)(QPainter&, double)) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(size / units, size / units);
        painter.setPen(Qt::NoPen);
        // The inverse of the scale above: a 16-pixel icon gives 16 units per pixel, a 256-pixel
        // one gives 1.
        draw(painter, units / size);
    }
    // The inner scope has ended the painter before the pixels are converted to plain,
    // unpremultiplied alpha.
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QImage IconPicture::extended(int size) {
    return render(size, drawExtended);
}

QImage IconPicture::plain(int size) {
    return render(size, drawPlain);
}
