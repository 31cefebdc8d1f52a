#pragma once

#include <QImage>

// The knob caps of the fader, drawn pixel by pixel: black outline, grey faces. Each comes at a
// device pixel ratio (its devicePixelRatio), with its size in logical pixels times the ratio,
// rounded up: the outline as many whole device pixels thick as the ratio holds, the rims of light
// and shade one device pixel, so that a cap on a dense screen is sharper, not larger.
namespace FaderKnobs {

// 30 x 20: the large cap riding a horizontal track, split by a black slit in columns 14 and 15.
QImage LargeHorizontal(qreal ratio);
// 20 x 30: the same cap upright for a vertical track, the slit in rows 14 and 15.
QImage LargeVertical(qreal ratio);
// 20 x 9: the flat bar for a vertical track.
QImage SmallVertical(qreal ratio);
// 9 x 20: the flat bar for a horizontal track.
QImage SmallHorizontal(qreal ratio);

} // namespace FaderKnobs
