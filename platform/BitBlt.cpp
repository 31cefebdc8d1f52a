#include "BitBlt.h"

#include "DeviceLayer.h"

#include <QImage>
#include <cstring>

// Works on the pixels directly: each frame of a run copies the weight several times, and a
// painter for each copy would cost more than the copy.
bool BitBlt(QImage* dest, int x, int y, int w, int h, const QImage* src, int sx, int sy, RasterOperation op) {
    if (dest == nullptr || src == nullptr || dest->isNull() || src->isNull() || dest->depth() != 32 ||
        src->depth() != 32)
        return false;
    const qreal ratio = dest->devicePixelRatio();
    if (!qFuzzyCompare(ratio, src->devicePixelRatio()))
        return false;
    const QRect to = DeviceLayer::Rect(QRect(x, y, w, h), ratio);
    const QRect from = DeviceLayer::Rect(QRect(sx, sy, w, h), ratio);
    const QPoint shift = from.topLeft() - to.topLeft();
    // The part of the target whose source lies inside the source image and that lies inside the
    // destination image.
    const QRect target = to.intersected(dest->rect()).intersected(src->rect().translated(-shift));
    for (int row = target.top(); row <= target.bottom(); ++row) {
        auto* out = reinterpret_cast<QRgb*>(dest->scanLine(row)) + target.left();
        const auto* in =
            reinterpret_cast<const QRgb*>(src->constScanLine(row + shift.y())) + target.left() + shift.x();
        const int count = target.width();
        switch (op) {
        case SRCCOPY:
            std::memcpy(out, in, static_cast<size_t>(count) * sizeof(QRgb));
            break;
        case SRCAND:
            for (int i = 0; i < count; ++i)
                out[i] &= in[i];
            break;
        case SRCPAINT:
            for (int i = 0; i < count; ++i)
                out[i] |= in[i];
            break;
        }
    }
    return true;
}
