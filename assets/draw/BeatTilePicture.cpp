#include "BeatTilePicture.h"

#include "Fonts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

QImage BeatTilePicture::tile(int beat, bool on) {
    QImage image(23, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        const QRect inside(1, 1, 21, 28);
        if (on) {
            QLinearGradient lamp(0.0, 1.0, 0.0, 29.0);
            lamp.setColorAt(0.0, QColor(236, 48, 36));
            lamp.setColorAt(0.5, QColor(204, 16, 12));
            lamp.setColorAt(1.0, QColor(150, 4, 4));
            painter.fillRect(inside, lamp);
            // A soft glint across the top, as on a lit lens.
            QLinearGradient glint(0.0, 1.0, 0.0, 12.0);
            glint.setColorAt(0.0, QColor(255, 255, 255, 50));
            glint.setColorAt(1.0, QColor(255, 255, 255, 0));
            painter.fillRect(QRect(1, 1, 21, 11), glint);
        }
        painter.setPen(Qt::white);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(0, 0, 22, 29));

        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath digit;
        digit.addText(0.0, 0.0, Fonts::sansBold(20), QString::number(beat));
        const QRectF box = digit.boundingRect();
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
