#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QTransform>

class QPainter;

// Light and shadow for the artwork; the light falls from the upper left.
class Shading {
public:
    // Fills a shape with a texture (wood, brushed metal) placed by the transform, in logical
    // pixels: a texture of a higher devicePixelRatio shows finer, not larger.
    static void fillTexture(QPainter& painter, const QPainterPath& shape, const QImage& texture,
                            const QTransform& transform = QTransform());

    // Makes a member look rounded: dark towards both edges and a soft highlight near the lit
    // edge. litEdge and darkEdge are points on the two edges, straight across the member.
    static void roundBar(QPainter& painter, const QPainterPath& shape, QPointF litEdge, QPointF darkEdge,
                         double strength = 1.0);

    // A flat face lit from above: slightly brighter at the top, darker at the bottom.
    static void flatFace(QPainter& painter, const QPainterPath& shape, double top, double bottom,
                         double strength = 1.0);

    // A one-pixel rim of polish on the upper left edges and of shade on the lower right edges.
    static void bevel(QPainter& painter, const QPainterPath& shape, int lightAlpha, int darkAlpha,
                      double width = 1.0);

    // A blurred silhouette of the shape in the given colour, as large as the picture (its logical
    // size), with ratio device pixels to a logical pixel.
    static QImage softShadow(QSize size, qreal ratio, const QPainterPath& shape, double radius,
                             const QColor& colour);

    // Blurs every channel of a premultiplied picture with three passes of a box of the radius.
    static void blur(QImage& image, int radius);
};
