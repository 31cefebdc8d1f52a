#include "FaderKnobs.h"

#include <QColor>
#include <QPainter>
#include <array>

namespace {

const QColor black(0, 0, 0);
const QColor white(255, 255, 255);
const QColor lightGrey(204, 204, 204);
const QColor midGrey(153, 153, 153);
const QColor barGrey(128, 128, 128);
const QColor barLightGrey(192, 192, 192);

QImage BlackPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(black);
    return picture;
}

// One half of the large cap's grip, lit from the top left: a white rim at the top and left,
// a mid grey rim at the bottom and right, and fine ribs across the direction of travel, each
// a shadowed groove beside a lit crest, as on a mixing desk's fader cap.
void DrawGripHalf(QPainter& painter, const QRect& half) {
    painter.fillRect(half, lightGrey);
    const int top = half.top() + 3;
    const int bottom = half.bottom() - 3;
    for (int x = half.left() + 2; x <= half.right() - 2; ++x) {
        const bool groove = (x - half.left()) % 2 == 0;
        painter.fillRect(QRect(QPoint(x, top), QPoint(x, bottom)), groove ? midGrey : white);
    }
    painter.fillRect(QRect(QPoint(half.left(), half.top()), QPoint(half.right(), half.top())), white);
    painter.fillRect(QRect(QPoint(half.left(), half.top()), QPoint(half.left(), half.bottom())), white);
    painter.fillRect(QRect(QPoint(half.left() + 1, half.bottom()), QPoint(half.right(), half.bottom())),
                     midGrey);
    painter.fillRect(QRect(QPoint(half.right(), half.top() + 1), QPoint(half.right(), half.bottom())),
                     midGrey);
}

QImage Transposed(const QImage& picture) {
    QImage turned(picture.height(), picture.width(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            turned.setPixel(y, x, picture.pixel(x, y));
    }
    return turned;
}

} // namespace

namespace FaderKnobs {

QImage LargeHorizontal() {
    // Outline: one pixel at the top, left and right, two rows at the bottom; the slit
    // in columns 14 and 15 stays black.
    QImage picture = BlackPicture(30, 20);
    QPainter painter(&picture);
    DrawGripHalf(painter, QRect(QPoint(1, 1), QPoint(13, 17)));
    DrawGripHalf(painter, QRect(QPoint(16, 1), QPoint(28, 17)));
    return picture;
}

QImage LargeVertical() {
    return Transposed(LargeHorizontal());
}

QImage SmallVertical() {
    const std::array<QColor, 7> rows{barGrey,      white,   barLightGrey, barLightGrey,
                                     barLightGrey, barGrey, white};
    QImage picture = BlackPicture(20, 9);
    QPainter painter(&picture);
    for (int i = 0; i < int(rows.size()); ++i)
        painter.fillRect(QRect(1, 1 + i, 18, 1), rows[i]);
    return picture;
}

QImage SmallHorizontal() {
    const std::array<QColor, 7> columns{white,        barGrey, barLightGrey, barLightGrey,
                                        barLightGrey, barGrey, white};
    QImage picture = BlackPicture(9, 20);
    QPainter painter(&picture);
    for (int i = 0; i < int(columns.size()); ++i)
        painter.fillRect(QRect(1 + i, 1, 1, 18), columns[i]);
    return picture;
}

} // namespace FaderKnobs
