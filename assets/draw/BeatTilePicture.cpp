/*
 * Paints a bar editor tile in layers: a white ground whose border stays visible as the frame, a
 * black or lit red face, and the digit on top. The face is laid out in device pixels and the digit
 * in logical ones, so the painter's scale changes between the two.
 */
#include "BeatTilePicture.h"

#include "DeviceLayer.h"
#include "Fonts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

QImage BeatTilePicture::tile(int beat, bool on, qreal ratio) {
    QImage image = DeviceLayer::Make(QSize(23, 30), ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // The frame and the lamp in device pixels, so that the frame stays sharp at any ratio.
        painter.save();
        painter.scale(1.0 / ratio, 1.0 / ratio);
        // Rounded down, but at least 1: ratio 1.5 gives a frame of 1 device pixel, ratio 2 gives
        // 2.
        const int frame = std::max(1, static_cast<int>(std::floor(ratio)));
        const QRect inside = image.rect().adjusted(frame, frame, -frame, -frame);
        painter.fillRect(inside, Qt::black);
        if (on) {
            QLinearGradient lamp(0.0, ratio, 0.0, 29.0 * ratio);
            lamp.setColorAt(0.0, QColor(236, 48, 36));
            lamp.setColorAt(0.5, QColor(204, 16, 12));
            lamp.setColorAt(1.0, QColor(150, 4, 4));
            painter.fillRect(inside, lamp);
            // A soft glint across the top, as on a lit lens.
            QLinearGradient glint(0.0, ratio, 0.0, 12.0 * ratio);
            glint.setColorAt(0.0, QColor(255, 255, 255, 50));
            glint.setColorAt(1.0, QColor(255, 255, 255, 0));
            // At ratio 2 the glint covers rows 2 to 24 and its gradient reaches zero at 12 * 2 =
            // 24, so it ends without a visible edge.
            painter.fillRect(QRect(inside.left(), inside.top(), inside.width(), qRound(11.0 * ratio)), glint);
        }
        painter.restore();

        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath digit;
        digit.addText(0.0, 0.0, Fonts::sansBold(20), QString::number(beat));
        const QRectF box = digit.boundingRect();
        // Moving by whole logical pixels keeps the baseline on the pixel grid at ratio 1, at the
        // price of centring only to within half a pixel.
        digit.translate(std::round(11.5 - box.center().x()), std::round(15.0 - box.center().y()));
        painter.setPen(Qt::NoPen);
        if (on) {
            painter.setBrush(QColor(90, 0, 0, 200));
            painter.drawPath(digit.translated(0.8, 1.0));
        }
        painter.setBrush(Qt::white);
        painter.drawPath(digit);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}
