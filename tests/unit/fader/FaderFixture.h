#pragma once

#include "Fader.h"
#include "PropertyBag.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

// The window's design data of the tempo fader and the bar length fader.
inline PropertyBag Fader1Settings() {
    return PropertyBag{{"max", 249}, {"value", 120}, {"style", 1}, {"tickmarks", false}, {"butsz", 1}};
}
inline PropertyBag Fader2Settings() {
    return PropertyBag{{"max", 7}, {"value", 3}, {"style", 1}, {"butsz", 1}};
}

inline QRgb Rgb(int red, int green, int blue) {
    return qRgb(red, green, blue);
}
inline const QRgb kBlack = qRgb(0, 0, 0);
inline const QRgb kDarkGrey = qRgb(64, 64, 64);
inline const QRgb kWhite = qRgb(255, 255, 255);

// Faders placed in a shown host window the way the window's loading does it: created,
// restored from design data, then sized, which runs their first resize handling.
class FaderFixture : public ::testing::Test {
protected:
    FaderFixture() { host_.resize(600, 400); }

    Fader* Place(const PropertyBag& bag, QSize size) {
        auto* fader = new Fader(&host_);
        fader->ReadProperties(bag);
        fader->setGeometry(QRect(QPoint(0, 0), size));
        fader->show();
        host_.show();
        return fader;
    }

    // Whether the back image holds the picture with its top-left corner at (left, top).
    static bool ShowsAt(const Fader& fader, const QImage& picture, int left, int top) {
        return fader.Image().copy(QRect(QPoint(left, top), picture.size())) == picture;
    }

    QWidget host_;
};
