/*
 * Draws a two-coloured script word with a curved stroke beneath it, in a layout 240 units wide and
 * 60 high. The lettering becomes outline paths, which are measured, fitted into the layout and
 * only then scaled to the caller's area, so the word fills its place whatever the font's metrics.
 * Dark offset copies are painted first and the enamel gradients over them. logo runs the same
 * drawing on an image of its own.
 */
#include "LogoPicture.h"

#include "DeviceLayer.h"
#include "Fonts.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

constexpr double logoWidth = 240.0;
constexpr double logoHeight = 60.0;

QLinearGradient redEnamel(double top, double bottom) {
    QLinearGradient gradient(0.0, top, 0.0, bottom);
    gradient.setColorAt(0.0, QColor(255, 92, 76));
    gradient.setColorAt(0.45, QColor(222, 24, 24));
    gradient.setColorAt(1.0, QColor(140, 0, 8));
    return gradient;
}

QLinearGradient whiteEnamel(double top, double bottom) {
    QLinearGradient gradient(0.0, top, 0.0, bottom);
    gradient.setColorAt(0.0, QColor(255, 255, 255));
    gradient.setColorAt(0.7, QColor(246, 244, 240));
    gradient.setColorAt(1.0, QColor(214, 210, 206));
    return gradient;
}

// A tapered swash from x0 to x1 under the word: thin at both ends, fullest under its middle.
QPainterPath swash(double x0, double x1, double y) {
    const double length = x1 - x0;
    QPainterPath path;
    path.moveTo(x0, y + 4.0);
    path.cubicTo(x0 + 0.25 * length, y - 2.5, x0 + 0.6 * length, y - 1.5, x1, y - 3.0);
    path.cubicTo(x0 + 0.6 * length, y + 4.5, x0 + 0.3 * length, y + 4.5, x0, y + 4.0);
    path.closeSubpath();
    return path;
}

} // namespace

void LogoPicture::draw(QPainter& painter, const QRectF& area) {
    const QFont font = Fonts::script(60);
    const QFontMetricsF metrics(font);
    QPainterPath capital;
    capital.addText(0.0, 0.0, font, QStringLiteral("T"));
    QPainterPath rest;
    // The capital is a path of its own so that it can take another colour. The rest starts at the
    // capital's advance less 1.5, which pulls it slightly closer.
    rest.addText(metrics.horizontalAdvance(QStringLiteral("T")) - 1.5, 0.0, font, QStringLiteral("iktavo"));

    // Fit the word into the upper part of the logo, leaving room for the swash beneath.
    const QRectF word = capital.boundingRect().united(rest.boundingRect());
    const QRectF room(10.0, 3.0, logoWidth - 20.0, 46.0);
    const double fit = std::min(room.width() / word.width(), room.height() / word.height());
    QTransform place;
    // QTransform applies the last call first: the word's top centre goes to the origin, is scaled,
    // and then moves to (120, 3). A word limited by its height thus ends at 3 + 46 = 49.
    place.translate(room.center().x(), room.top());
    place.scale(fit, fit);
    place.translate(-word.center().x(), -word.top());
    capital = place.map(capital);
    rest = place.map(rest);
    const QRectF placed = capital.boundingRect().united(rest.boundingRect());
    // With the word's bottom at 49 the stroke is built around y = 52.5 and reaches no lower than
    // 57, inside the 60 units.
    const QPainterPath underline =
        swash(placed.left() + 0.12 * placed.width(), placed.right() + 6.0, placed.bottom() + 3.5);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(area.topLeft());
    // The two axes scale separately, so an area that is not 4 : 1 stretches the lettering.
    painter.scale(area.width() / logoWidth, area.height() / logoHeight);
    painter.setPen(Qt::NoPen);
    // A dark edge under each stroke gives the lettering depth.
    painter.setBrush(QColor(80, 0, 0));
    painter.drawPath(underline.translated(0.6, 1.0));
    painter.drawPath(capital.translated(0.8, 1.2));
    painter.setBrush(QColor(64, 64, 68));
    painter.drawPath(rest.translated(0.8, 1.2));

    painter.setBrush(redEnamel(placed.bottom() + 2.0, placed.bottom() + 9.0));
    painter.drawPath(underline);
    painter.setBrush(redEnamel(placed.top(), placed.bottom()));
    painter.drawPath(capital);
    painter.setBrush(whiteEnamel(placed.top(), placed.bottom()));
    painter.drawPath(rest);
    painter.restore();
}

QImage LogoPicture::logo(qreal ratio) {
    QImage image = DeviceLayer::Make(QSize(static_cast<int>(logoWidth), static_cast<int>(logoHeight)), ratio,
                                     QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        draw(painter, QRectF(0.0, 0.0, logoWidth, logoHeight));
    }
    return image.convertToFormat(QImage::Format_RGB32);
}
