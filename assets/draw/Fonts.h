#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The typefaces of the artwork, loaded from the files of Debian's font packages so that the
// lettering does not depend on what the desktop would pick.
class Fonts {
public:
    // Loads every typeface; returns the missing files with the package that brings each.
    static QStringList load();

    // Dancing Script Bold (fonts-dancingscript): the maker's logo.
    static QFont script(int pixelSize);
    // Liberation Sans Bold (fonts-liberation): digits of the beat tiles.
    static QFont sansBold(int pixelSize);
    // P052, a Palatino (fonts-urw-base35): engraved and printed words.
    static QFont serif(int pixelSize, bool italic = false);
};
