#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

class QPainter;
class QRegion;

// Drawing layers of device pixels. A layer is a QImage whose devicePixelRatio tells how many of
// its pixels make one logical pixel of the window (2 on a screen of twice the density). These
// helpers take logical coordinates, as every caller in the windows does, and decide which device
// pixels they mean, the same way for every picture, copy and line.
namespace DeviceLayer {

// The device pixels of a logical size at a ratio: the size times the ratio, rounded up, at least
// one pixel each way.
QSize Size(QSize logicalSize, qreal ratio);
// A new layer for a logical size at a ratio, of Size() device pixels, black.
QImage Make(QSize logicalSize, qreal ratio, QImage::Format format = QImage::Format_RGB32);
// The device pixels of a logical rectangle: its corner and its size each rounded to the nearest
// whole pixel, as Qt places widgets; rectangles of one size keep one size wherever they are.
QRect Rect(const QRect& logical, qreal ratio);
// Flips, by exclusive-or with the colour's bits, every device pixel whose centre lies within half
// the width of the segment from a to b, so that drawing the same line twice restores the layer
// exactly. Logical pixel centres lie at whole coordinates: a vertical line through x = 154 with
// width 5 covers the logical columns 152 to 156, at any ratio.
void XorLine(QImage& layer, QPointF a, QPointF b, double width, QRgb colour);
// Paints the part of a layer that lies in the area (a widget's logical pixels, the region of its
// paint event) one device pixel to one screen pixel, the layer's top-left corner at the logical
// place, rounded to a whole device pixel. Drawn as a picture of its devicePixelRatio, a layer
// would be resampled at ratios like 1.5, which costs several times as much; and each box of the
// area is drawn on its own, since the paint engine hands a large picture to several threads
// whatever the clip, which costs a running metronome more than the drawing.
void Draw(QPainter& painter, QPoint logical, const QImage& layer, const QRegion& area);

} // namespace DeviceLayer
