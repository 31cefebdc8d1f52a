#pragma once

#include <QImage>

// A tile of the bar editor, 23 x 30 logical pixels: a white digit in a thin white frame, on red
// when the beat carries an accent and on black when it does not. At ratio device pixels to a
// logical pixel the frame is as many whole device pixels wide as the ratio holds, at least one.
class BeatTilePicture {
public:
    static QImage tile(int beat, bool on, qreal ratio);
};
