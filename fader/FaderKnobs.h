#pragma once

#include <QImage>

// The knob caps of the fader, drawn pixel by pixel: black outline, grey faces.
namespace FaderKnobs {

// 30 x 20: the large cap riding a horizontal track, split by a black slit in columns 14 and 15.
QImage LargeHorizontal();
// 20 x 30: the same cap upright for a vertical track, the slit in rows 14 and 15.
QImage LargeVertical();
// 20 x 9: the flat bar for a vertical track.
QImage SmallVertical();
// 9 x 20: the flat bar for a horizontal track.
QImage SmallHorizontal();

} // namespace FaderKnobs
