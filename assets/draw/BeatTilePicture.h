#pragma once

#include <QImage>

// A tile of the bar editor, 23 x 30: a white digit in a thin white frame, on red when the beat
// carries an accent and on black when it does not.
class BeatTilePicture {
public:
    static QImage tile(int beat, bool on);
};
