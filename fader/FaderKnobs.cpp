#include "FaderKnobs.h"

#include "DeviceLayer.h"

#include <QColor>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QColor black(0, 0, 0);
const QColor white(255, 255, 255);
const QColor lightGrey(204, 204, 204);
const QColor midGrey(153, 153, 153);
const QColor barGrey(128, 128, 128);
const QColor barLightGrey(192, 192, 192);

// The device pixels of one logical pixel's line at the ratio: the outline's thickness.
int Thickness(qreal ratio) {
    return std::max(1, static_cast<int>(std::floor(ratio)));
}

void Fill(QImage& picture, const QRect& area, const QColor& color) {
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), picture.height() - 1); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), picture.width() - 1); ++x)
            line[x] = color.rgb();
    }
}

// One half of the large cap's grip, lit from the top left, in device pixels: a white rim at the
// top and left, a mid grey rim at the bottom and right, and fine ribs across the direction of
// travel, each a shadowed groove beside a lit crest, as on a mixing desk's fader cap. The ribs
// are as wide as the outline is thick; the rims are one device pixel.
void DrawGripHalf(QImage& picture, const QRect& half, int thickness) {
    Fill(picture, half, lightGrey);
    const int top = half.top() + 3 * thickness;
    const int bottom = half.bottom() - 3 * thickness;
    for (int x = half.left() + 2 * thickness; x <= half.right() - 2 * thickness; ++x) {
        const bool groove = (x - half.left()) / thickness % 2 == 0;
        Fill(picture, QRect(QPoint(x, top), QPoint(x, bottom)), groove ? midGrey : white);
    }
    Fill(picture, QRect(QPoint(half.left(), half.top()), QPoint(half.right(), half.top())), white);
    Fill(picture, QRect(QPoint(half.left(), half.top()), QPoint(half.left(), half.bottom())), white);
    Fill(picture, QRect(QPoint(half.left() + 1, half.bottom()), QPoint(half.right(), half.bottom())),
         midGrey);
    Fill(picture, QRect(QPoint(half.right(), half.top() + 1), QPoint(half.right(), half.bottom())), midGrey);
}

QImage Transposed(const QImage& picture) {
    QImage turned(picture.height(), picture.width(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            turned.setPixel(y, x, picture.pixel(x, y));
    }
    turned.setDevicePixelRatio(picture.devicePixelRatio());
    return turned;
}

// The flat bar across a vertical track: seven stripes inside the outline, each a logical row, the
// white ones a single device row of light at the top of their row over light grey.
QImage FlatBar(qreal ratio, const std::array<QColor, 7>& stripes) {
    QImage picture = DeviceLayer::Make(QSize(20, 9), ratio);
    const int thickness = Thickness(ratio);
    const int left = thickness;
    const int right = picture.width() - 1 - thickness;
    for (int i = 0; i < int(stripes.size()); ++i) {
        const int top = std::max(thickness, qRound((1 + i) * ratio));
        const int bottom = std::min(picture.height() - 1 - thickness, qRound((2 + i) * ratio) - 1);
        const bool light = stripes[i] == white;
        Fill(picture, QRect(QPoint(left, top), QPoint(right, bottom)), light ? barLightGrey : stripes[i]);
        if (light)
            Fill(picture, QRect(QPoint(left, top), QPoint(right, top)), white);
    }
    return picture;
}

} // namespace

namespace FaderKnobs {

QImage LargeHorizontal(qreal ratio) {
    // Outline: one pixel at the top, left and right, two rows at the bottom; the slit in
    // columns 14 and 15 stays black.
    QImage picture = DeviceLayer::Make(QSize(30, 20), ratio);
    const int t = Thickness(ratio);
    const int slit = picture.width() / 2 - t;
    const int bottom = picture.height() - 1 - 2 * t;
    DrawGripHalf(picture, QRect(QPoint(t, t), QPoint(slit - 1, bottom)), t);
    DrawGripHalf(picture, QRect(QPoint(slit + 2 * t, t), QPoint(picture.width() - 1 - t, bottom)), t);
    return picture;
}

QImage LargeVertical(qreal ratio) {
    return Transposed(LargeHorizontal(ratio));
}

QImage SmallVertical(qreal ratio) {
    return FlatBar(ratio, {barGrey, white, barLightGrey, barLightGrey, barLightGrey, barGrey, white});
}

QImage SmallHorizontal(qreal ratio) {
    return Transposed(
        FlatBar(ratio, {white, barGrey, barLightGrey, barLightGrey, barLightGrey, barGrey, white}));
}

} // namespace FaderKnobs
