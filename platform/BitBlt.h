#pragma once

class QImage;

// Raster operations of rectangle copies.
enum RasterOperation {
    SRCCOPY, // destination = source
    SRCAND,  // destination = destination AND source
    SRCPAINT // destination = destination OR source
};

// Copies a w x h rectangle from (sx, sy) of src to (x, y) of dest. Parts outside either
// image are clipped. False when either image is missing.
bool BitBlt(QImage* dest, int x, int y, int w, int h, const QImage* src, int sx, int sy, RasterOperation op);
