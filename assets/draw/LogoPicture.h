#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

// The maker's lettering "Tiktavo": white script with a red capital and a red swash beneath.
class LogoPicture {
public:
    // The logo on black, 240 x 60 logical pixels, at ratio device pixels to a logical pixel.
    static QImage logo(qreal ratio);

    // Draws the lettering into the area, kept in the logo's proportions (4 : 1).
    static void draw(QPainter& painter, const QRectF& area);
};
