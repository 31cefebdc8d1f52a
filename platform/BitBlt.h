#pragma once

class QImage;

// Raster operations of rectangle copies.
enum RasterOperation {
    SRCCOPY, // destination = source
    SRCAND,  // destination = destination AND source
    SRCPAINT // destination = destination OR source
};

// Copies a w x h rectangle from (sx, sy) of src to (x, y) of dest, in logical pixels: on images
// of a higher density (devicePixelRatio) every device pixel of the rectangle is copied, placed as
// DeviceLayer::Rect places it. Parts outside either image are clipped. False when either image is
// missing or not of 32 bits a pixel, or the two differ in density.
bool BitBlt(QImage* dest, int x, int y, int w, int h, const QImage* src, int sx, int sy, RasterOperation op);
