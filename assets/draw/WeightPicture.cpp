#include "WeightPicture.h"

#include "DeviceLayer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr QSize pictureSize(32, 32);
// Coverage from which a rim pixel belongs to the weight's silhouette.
constexpr int silhouetteAlpha = 110;

QPainterPath arrowPath() {
    // A double arrow, up and down, on the weight's centre line (x = 16.5).
    QPainterPath arrow;
    arrow.moveTo(16.5, 8.0);
    arrow.lineTo(20.5, 12.5);
    arrow.lineTo(17.6, 12.5);
    arrow.lineTo(17.6, 19.5);
    arrow.lineTo(20.5, 19.5);
    arrow.lineTo(16.5, 24.0);
    arrow.lineTo(12.5, 19.5);
    arrow.lineTo(15.4, 19.5);
    arrow.lineTo(15.4, 12.5);
    arrow.lineTo(12.5, 12.5);
    arrow.closeSubpath();
    return arrow;
}

// The weight on a transparent ground.
QImage body(qreal ratio) {
    QImage image = DeviceLayer::Make(pictureSize, ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    const QRectF outline(4.0, 5.0, 25.0, 22.0);
    QPainterPath block;
    block.addRoundedRect(outline, 6.0, 6.0);

    // Brushed steel, rounded from left to right.
    QLinearGradient across(outline.left(), 0.0, outline.right(), 0.0);
    across.setColorAt(0.0, QColor(118, 120, 126));
    across.setColorAt(0.2, QColor(226, 228, 232));
    across.setColorAt(0.42, QColor(196, 198, 204));
    across.setColorAt(0.8, QColor(138, 140, 147));
    across.setColorAt(1.0, QColor(84, 86, 92));
    painter.setBrush(across);
    painter.drawPath(block);

    QLinearGradient down(0.0, outline.top(), 0.0, outline.bottom());
    down.setColorAt(0.0, QColor(255, 255, 255, 110));
    down.setColorAt(0.25, QColor(255, 255, 255, 0));
    down.setColorAt(0.75, QColor(0, 0, 0, 0));
    down.setColorAt(1.0, QColor(0, 0, 0, 120));
    painter.setBrush(down);
    painter.drawPath(block);

    // The rim: a dark edge with a bright line of polish just inside its upper left.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 120), 0.8));
    painter.drawRoundedRect(outline.adjusted(1.2, 1.2, -1.2, -1.2), 4.8, 4.8);
    painter.setPen(QPen(QColor(40, 41, 45, 230), 1.0));
    painter.drawRoundedRect(outline.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);

    // The double arrow, stamped into the face.
    painter.setPen(Qt::NoPen);
    const QPainterPath arrow = arrowPath();
    painter.setBrush(QColor(255, 255, 255, 130));
    painter.drawPath(arrow.translated(0.6, 0.7));
    painter.setBrush(QColor(38, 38, 42));
    painter.drawPath(arrow);
    return image;
}

} // namespace

QImage WeightPicture::swingSprite(qreal ratio) {
    QImage image = body(ratio);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Premultiplied pixels over black keep their colour as it is.
            line[x] = qAlpha(p) >= silhouetteAlpha ? qRgb(qRed(p), qGreen(p), qBlue(p)) : qRgb(0, 0, 0);
        }
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage WeightPicture::swingMask(qreal ratio) {
    QImage image = body(ratio);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const bool inside = qAlpha(line[x]) >= silhouetteAlpha;
            line[x] = inside ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    return image.convertToFormat(QImage::Format_RGB32);
}
