/*
 * Checks the drawn pictures pixel by pixel at several device pixel ratios: their size and format,
 * their colours, and how mask, sprite, rod and plates fit together. A table of all the cases feeds
 * the tests of size and sharpness, while small pixel counters serve the tests that look at one
 * picture. Least counts for areas grow with the square of the ratio and those for lines with the
 * ratio itself, so one limit written for 1x serves every density. The tests share only constants
 * and helpers.
 */
#include "Artwork.h"

#include "DeviceLayer.h"

#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Comparing with these takes in the alpha byte too: qRgb makes it 255, and a pixel of an RGB32
// image reads back with 255 as well.
const QRgb black = qRgb(0, 0, 0);
const QRgb white = qRgb(255, 255, 255);
// The rod's colour on black: an XOR with 0 leaves 120 as it is, so the line's pixels can be
// compared with this value directly.
const QRgb rodGrey = qRgb(120, 120, 120);

// The ratios the pictures are drawn at, and two that are scaled from them.
const qreal drawnRatios[] = {1.0, 1.5, 2.0};
const qreal everyRatio[] = {1.0, 1.25, 1.5, 2.0, 3.0};

// `name` only marks failure messages. `make` is a function, so each test makes the picture itself,
// and `size` is in logical pixels, before any ratio is applied.
struct PictureCase {
    std::string name;
    std::function<StdPicture()> make;
    QSize size;
};

// Ten single pictures and the tiles 1 to 8, each off and on, make 26 cases. A picture added here
// is covered by both the size test and the sharpness test.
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
            // The lambda runs long after this turn of the loop, so it holds copies of `n` and
            // `on`; references would dangle.
            cases.push_back({"BeatTile " + std::to_string(n) + (on ? " on" : " off"),
                             [n, on] { return Artwork::BeatTile(n, on); },
                             {23, 30}});
        }
    }
    return cases;
}

// `area` has to lie within the image, since QImage::pixel gives no usable colour outside it.
// QRect's bottom and right are the last row and column inside, hence the <= in both loops: a
// height of 32 from 0 covers rows 0 to 31.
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
    // (200, 100, 100) just passes and (200, 101, 100) does not. Doubling green and blue avoids the
    // rounding that halving red would bring.
    return qRed(p) >= 130 && 2 * qGreen(p) <= qRed(p) && 2 * qBlue(p) <= qRed(p);
}

// The share of pixels whose grey levels differ by more than the tolerance.
double differingShare(const QImage& a, const QImage& b, int tolerance) {
    // `b` is read at the coordinates of `a`, so both need the same size. A difference equal to the
    // tolerance does not count: with 24, the first to count is 25.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > tolerance;
    return double(differing) / (a.width() * a.height());
}

// Mean difference of the grey levels.
double meanDifference(const QImage& a, const QImage& b) {
    // Needs two images of one size, which is not empty, as the sum is divided by the pixel count.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / (a.width() * a.height());
}

// The pendulum line as the window draws it, over the resting weight at x 138: the device pixels
// of the weight's place on a black layer.
QImage lineUnderRestingWeight(qreal ratio) {
    // The line runs from above the layer to below it, so neither of its ends falls inside the
    // copied square. Its x of 154 is 16 right of the weight's left edge at 138, and at 1x its
    // width of 5 fills columns 14 to 18 of the copy.
    QImage layer = DeviceLayer::Make({170, 40}, ratio);
    DeviceLayer::XorLine(layer, {154, -10}, {154, 50}, 5.0, rodGrey);
    return layer.copy(DeviceLayer::Rect(QRect(138, 0, 32, 32), ratio));
}

} // namespace

TEST(Artwork, EveryPictureHasItsSizeTimesTheRatioAndIsRgb32) {
    for (const PictureCase& c : everyPicture()) {
        const StdPicture picture = c.make();
        // The picture's own size stays logical whatever ratio is asked for; only the image from At
        // grows.
        EXPECT_EQ(picture.Size(), c.size) << c.name;
        for (const qreal ratio : everyRatio) {
            SCOPED_TRACE(c.name + " at " + std::to_string(ratio));
            const QImage image = picture.At(ratio);
            // An assertion, as the checks below say nothing useful about a null image.
            ASSERT_FALSE(image.isNull());
            // The expected size comes from DeviceLayer, so that a broken product such as 23 x 1.25
            // = 28.75 is rounded by the same rule that the layers use.
            EXPECT_EQ(image.size(), DeviceLayer::Size(c.size, ratio));
            EXPECT_EQ(image.devicePixelRatio(), ratio);
            EXPECT_EQ(image.format(), QImage::Format_RGB32);
        }
    }
}

TEST(Artwork, DenserPicturesAreDrawnNotEnlarged) {
    for (const PictureCase& c : everyPicture()) {
        // The 1x image is the reference for both halves of the test: enlarged it must differ from
        // the dense one, and the dense one reduced must come close to it.
        const QImage single = c.make().At(1.0);
        for (const qreal ratio : {1.5, 2.0}) {
            SCOPED_TRACE(c.name + " at " + std::to_string(ratio));
            const QImage dense = c.make().At(ratio);
            // Sharper than the 1x picture with each pixel made a block: an enlargement would not
            // differ at all.
            const QImage enlarged =
                single.scaled(dense.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
            // More than 0.3 % of the pixels have to differ by over 24 grey levels. For a 32 x 32
            // picture at 2x, with 4096 pixels, that means at least 13.
            EXPECT_GT(differingShare(dense, enlarged, 24), 0.003);
        }
        // Yet the same picture in the same place: at 2x each block of four device pixels averages
        // to about the 1x pixel.
        const QImage dense = c.make().At(2.0);
        // Each pixel here stands for a 2 x 2 block: (3, 5) averages (6, 10), (7, 10), (6, 11) and
        // (7, 11). Only the ratio 2.0 gives such whole blocks.
        QImage averaged(single.size(), QImage::Format_RGB32);
        for (int y = 0; y < averaged.height(); ++y) {
            for (int x = 0; x < averaged.width(); ++x) {
                int grey = 0;
                for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
                    grey += qGray(dense.pixel(QPoint(2 * x, 2 * y) + d));
                averaged.setPixel(x, y, qRgb(grey / 4, grey / 4, grey / 4));
            }
        }
        // A mean and not an exact match, since edges are smoothed differently at each density. A
        // picture that is moved or drawn otherwise raises the mean.
        EXPECT_LT(meanDifference(averaged, single), 12.0) << c.name;
    }
}

// Beats run from 1 to 8, so 0 and 9 are the nearest wrong ones on either side. An icon size has to
// be positive. Wrong arguments give a null picture or image, which callers can test for.
TEST(Artwork, RefusesBeatsAndSizesOutOfRange) {
    EXPECT_TRUE(Artwork::BeatTile(0, true).IsNull());
    EXPECT_TRUE(Artwork::BeatTile(9, false).IsNull());
    EXPECT_TRUE(Artwork::BeatTile(-1, false).IsNull());
    EXPECT_TRUE(Artwork::ProgramIcon(0).isNull());
    EXPECT_TRUE(Artwork::PlainProgramIcon(-16).isNull());
}

TEST(Artwork, MaskIsPureBlackOnPureWhiteAtEveryRatio) {
    for (const qreal ratio : everyRatio) {
        SCOPED_TRACE(ratio);
        const QImage mask = Artwork::SwingWeightMask().At(ratio);
        const QRect all = mask.rect();
        const int blacks = countPixels(mask, all, [](QRgb p) { return p == black; });
        const int whites = countPixels(mask, all, [](QRgb p) { return p == white; });
        // Each pixel is exactly one of the two colours. A single smoothed edge pixel would make
        // the sum fall short.
        EXPECT_EQ(blacks + whites, mask.width() * mask.height()) << "the mask has grey pixels";
        // The silhouette is a solid weight in the middle, with white all round it.
        EXPECT_GT(blacks, 350 * ratio * ratio);
        EXPECT_EQ(black, mask.pixel(mask.width() / 2, mask.height() / 2));
        // One index serves rows and columns alike because the mask is square.
        for (int i = 0; i < mask.width(); ++i) {
            EXPECT_EQ(white, mask.pixel(i, 0));
            EXPECT_EQ(white, mask.pixel(i, mask.height() - 1));
            EXPECT_EQ(white, mask.pixel(0, i));
            EXPECT_EQ(white, mask.pixel(mask.width() - 1, i));
        }
    }
}

TEST(Artwork, SpriteIsBlackWhereverTheMaskIsWhiteAtEveryRatio) {
    for (const qreal ratio : everyRatio) {
        SCOPED_TRACE(ratio);
        const QImage sprite = Artwork::SwingWeight().At(ratio);
        const QImage mask = Artwork::SwingWeightMask().At(ratio);
        ASSERT_EQ(sprite.size(), mask.size());
        // These count the pixels inside the silhouette and those of them that are not black in the
        // sprite. More than nine tenths have to show: of 700, at least 631. An empty silhouette
        // fails too, as 0 is not greater than 0.
        int weightPixels = 0;
        int visible = 0;
        for (int y = 0; y < sprite.height(); ++y) {
            for (int x = 0; x < sprite.width(); ++x) {
                if (mask.pixel(x, y) == white) {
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
}

// Ties three pictures and the line drawing together: where the mask is black the resting weight
// equals the sprite, elsewhere it equals the rod on black. A change to the rod's place, width or
// grey therefore has to be made in the resting picture as well.
TEST(Artwork, RestingWeightIsTheSwingingOneOverTheLinesRod) {
    for (const qreal ratio : everyRatio) {
        SCOPED_TRACE(ratio);
        const QImage weight = Artwork::Weight().At(ratio);
        const QImage sprite = Artwork::SwingWeight().At(ratio);
        const QImage mask = Artwork::SwingWeightMask().At(ratio);
        const QImage rod = lineUnderRestingWeight(ratio);
        // The loops read `rod` at the coordinates of `weight`, so a difference in size has to stop
        // the test here.
        ASSERT_EQ(weight.size(), rod.size());
        for (int y = 0; y < weight.height(); ++y) {
            for (int x = 0; x < weight.width(); ++x) {
                const QRgb expected = mask.pixel(x, y) == black ? sprite.pixel(x, y) : rod.pixel(x, y);
                // An assertion, so that a shifted picture stops at its first wrong pixel and does
                // not report hundreds.
                ASSERT_EQ(expected, weight.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(Artwork, RestingWeightShowsTheRodAboveAndBelow) {
    const QImage weight = Artwork::Weight().At(1.0);
    // The four top and four bottom rows lie clear of the weight, so they hold only rod and black.
    // Unlike the test above, this one uses fixed columns and so does not depend on the line
    // drawing.
    for (const int y : {0, 1, 2, 3, 28, 29, 30, 31}) {
        for (int x = 0; x < 32; ++x) {
            const QRgb expected = x >= 14 && x <= 18 ? rodGrey : black;
            EXPECT_EQ(expected, weight.pixel(x, y)) << "row " << y << " column " << x;
        }
    }
}

TEST(Artwork, WeightIsGreyWithADarkArrow) {
    for (const qreal ratio : drawnRatios) {
        SCOPED_TRACE(ratio);
        const QImage sprite = Artwork::SwingWeight().At(ratio);
        const QImage mask = Artwork::SwingWeightMask().At(ratio);
        int grey = 0;
        int dark = 0;
        // Columns 14 to 18 span 14.0 to 19.0, with their middle at 16.5. That gives device column
        // 16 at 1x, 24 at 1.5x and 33 at 2x.
        const int middle = static_cast<int>(16.5 * ratio);
        for (int y = 0; y < sprite.height(); ++y) {
            for (int x = 0; x < sprite.width(); ++x) {
                if (mask.pixel(x, y) != black) {
                    continue;
                }
                const QColor c = QColor::fromRgb(sprite.pixel(x, y));
                // Saturation runs from 0 to 255, so 40 allows a slight tint but no plain colour.
                EXPECT_LE(c.saturation(), 40) << "not grey at " << x << "," << y;
                // Light pixels start at 120 and the arrow's dark ones end at 70; the shades
                // between, as on smoothed edges, count as neither.
                grey += c.value() >= 120 ? 1 : 0;
                // The arrow runs down the middle of the face, in the rod's centre column.
                if (x == middle && y >= 9 * ratio && y <= 23 * ratio) {
                    dark += c.value() <= 70 ? 1 : 0;
                }
            }
        }
        EXPECT_GT(grey, 250 * ratio * ratio);
        // At 1x rows 9 to 23 are 15 pixels, of which 13 have to be dark; at 2x rows 18 to 46 are
        // 29, of which 26 have to be.
        EXPECT_GE(dark, 13 * ratio);
    }
}

TEST(Artwork, BeatTilesHaveAWhiteFrameAndTheirInside) {
    for (const qreal ratio : drawnRatios) {
        // Only whole device pixels are sure to be pure white: one at 1x and at 1.5x, two at 2x.
        const int frame = static_cast<int>(std::floor(ratio));
        for (int n = 1; n <= 8; ++n) {
            for (const bool on : {false, true}) {
                const QImage tile = Artwork::BeatTile(n, on).At(ratio);
                SCOPED_TRACE("tile " + std::to_string(n) + (on ? " on" : " off") + " at " +
                             std::to_string(ratio));
                const int w = tile.width();
                const int h = tile.height();
                // `t` counts inwards from all four edges at once, so each turn checks one ring of
                // the frame.
                for (int t = 0; t < frame; ++t) {
                    for (int x = 0; x < w; ++x) {
                        EXPECT_EQ(white, tile.pixel(x, t));
                        EXPECT_EQ(white, tile.pixel(x, h - 1 - t));
                    }
                    for (int y = 0; y < h; ++y) {
                        EXPECT_EQ(white, tile.pixel(t, y));
                        EXPECT_EQ(white, tile.pixel(w - 1 - t, y));
                    }
                }
                // The corners inside the frame, clear of the digit.
                const int c = 3 * frame;
                for (const QRect corner :
                     {QRect(frame, frame, c, c), QRect(w - frame - c, frame, c, c),
                      QRect(frame, h - frame - c, c, c), QRect(w - frame - c, h - frame - c, c, c)}) {
                    // A lit tile is red inside and an unlit one black. Every pixel of the square
                    // has to match, so white from the frame or the digit would fail it.
                    const int matching =
                        countPixels(tile, corner, [on](QRgb p) { return on ? isRed(p) : p == black; });
                    EXPECT_EQ(c * c, matching);
                }
                // The white digit.
                const QRect digitArea = DeviceLayer::Rect(QRect(3, 3, 17, 24), ratio);
                const int digit = countPixels(tile, digitArea, [](QRgb p) { return qGray(p) >= 235; });
                EXPECT_GE(digit, 25 * ratio * ratio);
            }
        }
    }
}

TEST(Artwork, BeatTilesShowDifferentDigits) {
    for (const qreal ratio : drawnRatios) {
        for (int n = 1; n <= 8; ++n) {
            // Starting at n + 1 compares each pair once, 28 pairs for each state, and no tile with
            // itself.
            for (int m = n + 1; m <= 8; ++m) {
                EXPECT_NE(Artwork::BeatTile(n, true).At(ratio), Artwork::BeatTile(m, true).At(ratio))
                    << n << " " << m;
                EXPECT_NE(Artwork::BeatTile(n, false).At(ratio), Artwork::BeatTile(m, false).At(ratio))
                    << n << " " << m;
            }
        }
    }
}

TEST(Artwork, LogoIsRedAndWhiteOnBlack) {
    for (const qreal ratio : drawnRatios) {
        SCOPED_TRACE(ratio);
        const QImage logo = Artwork::Logo().At(ratio);
        // At least 100 red pixels at 1x, 225 at 1.5x and 400 at 2x; the white count below grows in
        // the same way.
        EXPECT_GE(countPixels(logo, logo.rect(), isRed), 100 * ratio * ratio);
        EXPECT_GE(countPixels(logo, logo.rect(),
                              [](QRgb p) { return qRed(p) >= 235 && qGreen(p) >= 235 && qBlue(p) >= 235; }),
                  200 * ratio * ratio);
        const int right = logo.width() - 1;
        const int bottom = logo.height() - 1;
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
            EXPECT_EQ(black, logo.pixel(corner));
        }
    }
}

TEST(Artwork, PivotPlatesContinueThePictureUnderThem) {
    for (const qreal ratio : drawnRatios) {
        SCOPED_TRACE(ratio);
        // The plate's place in the 308 x 506 picture. Were a plate or its picture redrawn alone,
        // the equal copies below would fail, and a seam would show where the plate is laid over.
        const QRect plate = DeviceLayer::Rect(QRect(108, 342, 84, 22), ratio);
        EXPECT_EQ(Artwork::MetronomeFrame().At(ratio).copy(plate), Artwork::PivotPlate().At(ratio));
        EXPECT_EQ(Artwork::PlainBody().At(ratio).copy(plate), Artwork::PlainPivotPlate().At(ratio));
        // Shows that the two kinds of plate are told apart: if both pairs were the same picture,
        // the two lines above could not notice a mix-up.
        EXPECT_NE(Artwork::PivotPlate().At(ratio), Artwork::PlainPivotPlate().At(ratio));
    }
}

TEST(Artwork, PlainBodyStandsOnABlueGround) {
    const QImage body = Artwork::PlainBody().At(1.0);
    // Points near the side edges and just above the bottom one, all beside the wooden body. Blue
    // has to lead red by more than 25, which a neutral grey does not reach.
    for (const QPoint p : {QPoint(305, 5), QPoint(2, 200), QPoint(305, 200), QPoint(3, 400), QPoint(304, 400),
                           QPoint(150, 504)}) {
        const QRgb c = body.pixel(p);
        EXPECT_GT(qBlue(c), qRed(c) + 25) << p.x() << "," << p.y();
        EXPECT_GT(qBlue(c), qGreen(c)) << p.x() << "," << p.y();
    }
    // The foot is wide, the arc over the pendulum narrow: the wooden body covers far more of the
    // bottom row.
    const auto woodWidth = [&body](int y) {
        // The width is the number of brownish pixels in one row, where red leads blue by more than
        // 30; the blue ground is not counted.
        return countPixels(body, QRect(0, y, 308, 1), [](QRgb p) { return qRed(p) > qBlue(p) + 30; });
    };
    // Row 470 crosses the foot and row 30 the arc.
    EXPECT_GT(woodWidth(470), 2 * woodWidth(30));
}

TEST(Artwork, IconsAreInstrumentsOnTransparentCorners) {
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        for (const bool plain : {false, true}) {
            const QImage icon = plain ? Artwork::PlainProgramIcon(size) : Artwork::ProgramIcon(size);
            SCOPED_TRACE(std::to_string(size) + (plain ? " plain" : " extended"));
            EXPECT_EQ(icon.size(), QSize(size, size));
            // RGB32 stores no transparency, so the corners are checked for plain black.
            EXPECT_EQ(icon.format(), QImage::Format_RGB32);
            EXPECT_EQ(black, icon.pixel(0, 0));
            EXPECT_EQ(black, icon.pixel(size - 1, size - 1));
            const int drawn = countPixels(icon, icon.rect(), [](QRgb p) { return qGray(p) > 40; });
            // More than a fifth of the area has to be lighter than near-black: for size 16, 256 /
            // 5 gives 51, so at least 52 pixels.
            EXPECT_GT(drawn, size * size / 5);
        }
        EXPECT_NE(Artwork::ProgramIcon(size), Artwork::PlainProgramIcon(size));
    }
    // Sizes outside the list above, one between two of its steps and one beyond its largest, have
    // to come out exact too.
    for (const int size : {20, 300}) {
        EXPECT_EQ(Artwork::ProgramIcon(size).size(), QSize(size, size));
        EXPECT_EQ(Artwork::PlainProgramIcon(size).size(), QSize(size, size));
    }
    const QList<QSize> sizes = Artwork::ProgramIconSet().availableSizes();
    const QList<QSize> plainSizes = Artwork::PlainProgramIconSet().availableSizes();
    // The sets may hold further sizes; only these six are required.
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        EXPECT_TRUE(plainSizes.contains(QSize(size, size))) << size;
    }
}
