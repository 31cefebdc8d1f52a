#include "Artwork.h"

#include <QColor>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const QRgb black = qRgb(0, 0, 0);
const QRgb white = qRgb(255, 255, 255);
const QRgb rodGrey = qRgb(120, 120, 120);

struct PictureCase {
    std::string name;
    std::function<QImage()> make;
    QSize size;
};

std::vector<PictureCase> everyPicture() {
    std::vector<PictureCase> cases = {
        {"MetronomeFrame", Artwork::MetronomeFrame, {308, 506}},
        {"Weight", Artwork::Weight, {32, 32}},
        {"SwingWeight", Artwork::SwingWeight, {32, 32}},
        {"SwingWeightMask", Artwork::SwingWeightMask, {32, 32}},
        {"PivotPlate", Artwork::PivotPlate, {84, 22}},
        {"Logo", Artwork::Logo, {240, 60}},
        {"PlainBody", Artwork::PlainBody, {308, 506}},
        {"PlainPivotPlate", Artwork::PlainPivotPlate, {84, 22}},
        {"Lamp blue", [] { return Artwork::Lamp(false); }, {20, 20}},
        {"Lamp red", [] { return Artwork::Lamp(true); }, {20, 20}},
    };
    for (int n = 1; n <= 8; ++n) {
        for (const bool on : {false, true}) {
            cases.push_back({"BeatTile " + std::to_string(n) + (on ? " on" : " off"),
                             [n, on] { return Artwork::BeatTile(n, on); },
                             {23, 30}});
        }
    }
    for (const int size : {16, 32, 48, 64, 128, 256, 20, 300}) {
        cases.push_back({"ProgramIcon " + std::to_string(size),
                         [size] { return Artwork::ProgramIcon(size); },
                         {size, size}});
        cases.push_back({"PlainProgramIcon " + std::to_string(size),
                         [size] { return Artwork::PlainProgramIcon(size); },
                         {size, size}});
    }
    return cases;
}

int countPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += test(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Plainly red: bright in red, at most half as much green and blue.
bool isRed(QRgb p) {
    return qRed(p) >= 130 && 2 * qGreen(p) <= qRed(p) && 2 * qBlue(p) <= qRed(p);
}

} // namespace

TEST(Artwork, EveryPictureHasItsSizeAndIsRgb32) {
    for (const PictureCase& c : everyPicture()) {
        const QImage image = c.make();
        EXPECT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(image.size(), c.size) << c.name;
        EXPECT_EQ(image.format(), QImage::Format_RGB32) << c.name;
    }
}

TEST(Artwork, RefusesBeatsAndSizesOutOfRange) {
    EXPECT_TRUE(Artwork::BeatTile(0, true).isNull());
    EXPECT_TRUE(Artwork::BeatTile(9, false).isNull());
    EXPECT_TRUE(Artwork::BeatTile(-1, false).isNull());
    EXPECT_TRUE(Artwork::ProgramIcon(0).isNull());
    EXPECT_TRUE(Artwork::PlainProgramIcon(-16).isNull());
}

TEST(Artwork, MaskIsPureBlackOnPureWhite) {
    const QImage mask = Artwork::SwingWeightMask();
    const QRect all = mask.rect();
    const int blacks = countPixels(mask, all, [](QRgb p) { return (p & 0xFFFFFF) == (black & 0xFFFFFF); });
    const int whites = countPixels(mask, all, [](QRgb p) { return (p & 0xFFFFFF) == (white & 0xFFFFFF); });
    EXPECT_EQ(blacks + whites, 32 * 32) << "the mask has grey pixels";
    // The silhouette is a solid weight in the middle, with white all round it.
    EXPECT_GT(blacks, 350);
    EXPECT_EQ(qRgb(0, 0, 0), mask.pixel(16, 16));
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(white, mask.pixel(i, 0));
        EXPECT_EQ(white, mask.pixel(i, 31));
        EXPECT_EQ(white, mask.pixel(0, i));
        EXPECT_EQ(white, mask.pixel(31, i));
    }
}

TEST(Artwork, SpriteIsBlackWhereverTheMaskIsWhite) {
    const QImage sprite = Artwork::SwingWeight();
    const QImage mask = Artwork::SwingWeightMask();
    int weightPixels = 0;
    int visible = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool outside = mask.pixel(x, y) == white;
            if (outside) {
                EXPECT_EQ(black, sprite.pixel(x, y))
                    << "sprite shows at " << x << "," << y << " outside the mask";
            } else {
                ++weightPixels;
                visible += sprite.pixel(x, y) != black ? 1 : 0;
            }
        }
    }
    // The weight itself is drawn, not left black.
    EXPECT_GT(visible, weightPixels * 9 / 10);
}

TEST(Artwork, RestingWeightMatchesTheSwingingOneOutsideTheRod) {
    const QImage weight = Artwork::Weight();
    const QImage sprite = Artwork::SwingWeight();
    const QImage mask = Artwork::SwingWeightMask();
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (x >= 14 && x <= 18) {
                continue;
            }
            if (mask.pixel(x, y) == black) {
                EXPECT_EQ(sprite.pixel(x, y), weight.pixel(x, y)) << x << "," << y;
            } else {
                EXPECT_EQ(black, weight.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(Artwork, RestingWeightShowsTheRodAboveAndBelow) {
    const QImage weight = Artwork::Weight();
    for (const int y : {0, 1, 2, 3, 28, 29, 30, 31}) {
        for (int x = 0; x < 32; ++x) {
            const QRgb expected = x >= 14 && x <= 18 ? rodGrey : black;
            EXPECT_EQ(expected, weight.pixel(x, y)) << "row " << y << " column " << x;
        }
    }
}

TEST(Artwork, WeightIsGreyWithADarkArrow) {
    const QImage sprite = Artwork::SwingWeight();
    const QImage mask = Artwork::SwingWeightMask();
    int grey = 0;
    int dark = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (mask.pixel(x, y) != black) {
                continue;
            }
            const QColor c = QColor::fromRgb(sprite.pixel(x, y));
            EXPECT_LE(c.saturation(), 40) << "not grey at " << x << "," << y;
            grey += c.value() >= 120 ? 1 : 0;
            // The arrow runs down the middle of the face, in the rod's centre column.
            if (x == 16 && y >= 9 && y <= 23) {
                dark += c.value() <= 70 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(grey, 250);
    EXPECT_GE(dark, 13);
}

TEST(Artwork, BeatTilesHaveAWhiteFrameAndTheirInside) {
    for (int n = 1; n <= 8; ++n) {
        for (const bool on : {false, true}) {
            const QImage tile = Artwork::BeatTile(n, on);
            SCOPED_TRACE("tile " + std::to_string(n) + (on ? " on" : " off"));
            for (int x = 0; x < 23; ++x) {
                EXPECT_EQ(white, tile.pixel(x, 0));
                EXPECT_EQ(white, tile.pixel(x, 29));
            }
            for (int y = 0; y < 30; ++y) {
                EXPECT_EQ(white, tile.pixel(0, y));
                EXPECT_EQ(white, tile.pixel(22, y));
            }
            // The corners inside the frame, clear of the digit.
            for (const QRect corner :
                 {QRect(1, 1, 3, 3), QRect(19, 1, 3, 3), QRect(1, 26, 3, 3), QRect(19, 26, 3, 3)}) {
                const int matching =
                    countPixels(tile, corner, [on](QRgb p) { return on ? isRed(p) : p == black; });
                EXPECT_EQ(9, matching);
            }
            // The white digit.
            const int digit = countPixels(tile, QRect(3, 3, 17, 24), [](QRgb p) { return qGray(p) >= 235; });
            EXPECT_GE(digit, 25);
        }
    }
}

TEST(Artwork, BeatTilesShowDifferentDigits) {
    for (int n = 1; n <= 8; ++n) {
        for (int m = n + 1; m <= 8; ++m) {
            EXPECT_NE(Artwork::BeatTile(n, true), Artwork::BeatTile(m, true)) << n << " " << m;
            EXPECT_NE(Artwork::BeatTile(n, false), Artwork::BeatTile(m, false)) << n << " " << m;
        }
    }
}

TEST(Artwork, LogoIsRedAndWhiteOnBlack) {
    const QImage logo = Artwork::Logo();
    EXPECT_GE(countPixels(logo, logo.rect(), isRed), 100);
    EXPECT_GE(countPixels(logo, logo.rect(),
                          [](QRgb p) { return qRed(p) >= 235 && qGreen(p) >= 235 && qBlue(p) >= 235; }),
              200);
    for (const QPoint corner : {QPoint(0, 0), QPoint(239, 0), QPoint(0, 59), QPoint(239, 59)}) {
        EXPECT_EQ(black, logo.pixel(corner));
    }
}

TEST(Artwork, PivotPlatesContinueThePictureUnderThem) {
    const QRect plate(108, 342, 84, 22);
    EXPECT_EQ(Artwork::MetronomeFrame().copy(plate), Artwork::PivotPlate());
    EXPECT_EQ(Artwork::PlainBody().copy(plate), Artwork::PlainPivotPlate());
    EXPECT_NE(Artwork::PivotPlate(), Artwork::PlainPivotPlate());
}

TEST(Artwork, PlainBodyStandsOnABlueGround) {
    const QImage body = Artwork::PlainBody();
    for (const QPoint p : {QPoint(305, 5), QPoint(2, 200), QPoint(305, 200), QPoint(3, 400), QPoint(304, 400),
                           QPoint(150, 504)}) {
        const QRgb c = body.pixel(p);
        EXPECT_GT(qBlue(c), qRed(c) + 25) << p.x() << "," << p.y();
        EXPECT_GT(qBlue(c), qGreen(c)) << p.x() << "," << p.y();
    }
    // The foot is wide, the arc over the pendulum narrow: the wooden body covers far more of the
    // bottom row.
    const auto woodWidth = [&body](int y) {
        return countPixels(body, QRect(0, y, 308, 1), [](QRgb p) { return qRed(p) > qBlue(p) + 30; });
    };
    EXPECT_GT(woodWidth(470), 2 * woodWidth(30));
}

TEST(Artwork, IconsAreInstrumentsOnTransparentCorners) {
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        for (const bool plain : {false, true}) {
            const QImage icon = plain ? Artwork::PlainProgramIcon(size) : Artwork::ProgramIcon(size);
            SCOPED_TRACE(std::to_string(size) + (plain ? " plain" : " extended"));
            EXPECT_EQ(black, icon.pixel(0, 0));
            EXPECT_EQ(black, icon.pixel(size - 1, size - 1));
            const int drawn = countPixels(icon, icon.rect(), [](QRgb p) { return qGray(p) > 40; });
            EXPECT_GT(drawn, size * size / 5);
        }
        EXPECT_NE(Artwork::ProgramIcon(size), Artwork::PlainProgramIcon(size));
    }
    const QList<QSize> sizes = Artwork::ProgramIconSet().availableSizes();
    const QList<QSize> plainSizes = Artwork::PlainProgramIconSet().availableSizes();
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        EXPECT_TRUE(plainSizes.contains(QSize(size, size))) << size;
    }
}
