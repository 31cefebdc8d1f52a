#include "BitBlt.h"

#include <QImage>
#include <QPainter>

bool BitBlt(QImage* dest, int x, int y, int w, int h, const QImage* src, int sx, int sy, RasterOperation op) {
    if (dest == nullptr || src == nullptr || dest->isNull() || src->isNull())
        return false;
    QPainter painter(dest);
    switch (op) {
    case SRCCOPY:
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        break;
    case SRCAND:
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        break;
    case SRCPAINT:
        painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        break;
    }
    painter.drawImage(QRect(x, y, w, h), *src, QRect(sx, sy, w, h));
    return true;
}
