#pragma once

#include <QImage>

// The program icons, drawn anew for each size so that small icons stay crisp. They carry an alpha
// channel: a rounded tile with the instrument on it.
class IconPicture {
public:
    // Sonteva: the open wooden frame with its pendulum, on a black tile.
    static QImage extended(int size);

    // Metronome: the closed wooden pyramid with its black window and two lamps, on a blue tile.
    static QImage plain(int size);
};
