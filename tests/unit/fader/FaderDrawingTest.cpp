/*
 * Checks the fader's drawing pixel by pixel: the knob pictures, the groove, tick marks and half
 * mark, and where the knob lands for a value. Most tests build a fader from a property bag and a
 * size with Place, read the back picture through Image(), and look for a knob picture at a given
 * corner with ShowsAt. The expected columns and rows follow from the track's measures, which
 * depend on Style, ButSz and the length, so the order in which these are set matters and has tests
 * of its own. Knob pictures and the whole fader are also checked at denser screen ratios.
 */
#include "DenseScreens.h"
#include "DeviceLayer.h"
#include "FaderFixture.h"
#include "FaderKnobs.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr quint32 kBackColor = 0x00336699; // red 0x99, green 0x66, blue 0x33
// The same colour in Qt's byte order. It differs from the black, white and greys of groove and
// marks, so a test that sets it can tell a black mark from the ground.
const QRgb kBack = qRgb(0x99, 0x66, 0x33);

bool IsGrey(QRgb pixel, int level) {
    return pixel == qRgb(level, level, level);
}

} // namespace

using FaderDrawing = FaderFixture;

TEST(FaderKnobPictures, DrawnAtEveryRatioWithOutlineAndRimsInDevicePixels) {
    const struct {
        const char* name;
        std::function<QImage(qreal)> draw;
        QSize size;
    } knobs[] = {{"large horizontal", FaderKnobs::LargeHorizontal, {30, 20}},
                 {"large vertical", FaderKnobs::LargeVertical, {20, 30}},
                 {"small vertical", FaderKnobs::SmallVertical, {20, 9}},
                 {"small horizontal", FaderKnobs::SmallHorizontal, {9, 20}}};
    // Each knob is also drawn once at ratio 1, as the source of the enlarged picture that the
    // drawing at ratio 2 must differ from.
    for (const auto& knob : knobs) {
        const QImage single = knob.draw(1.0);
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(std::string(knob.name) + " at " + std::to_string(ratio));
            const QImage picture = knob.draw(ratio);
            // The small bars are 9 pixels thick, which makes 13.5 at ratio 1.5, so the rounding is
            // left to DeviceLayer::Size.
            ASSERT_EQ(picture.size(), DeviceLayer::Size(knob.size, ratio));
            EXPECT_EQ(picture.devicePixelRatio(), ratio);
            // The black outline, as many device pixels thick as the ratio holds.
            const int t = static_cast<int>(std::floor(ratio));
            for (int i = 0; i < t; ++i) {
                for (int x = 0; x < picture.width(); ++x) {
                    EXPECT_EQ(picture.pixel(x, i), kBlack) << x;
                    EXPECT_EQ(picture.pixel(x, picture.height() - 1 - i), kBlack) << x;
                }
                for (int y = 0; y < picture.height(); ++y) {
                    EXPECT_EQ(picture.pixel(i, y), kBlack) << y;
                    EXPECT_EQ(picture.pixel(picture.width() - 1 - i, y), kBlack) << y;
                }
            }
            if (ratio == 2.0) {
                // Not the 1x cap with each pixel made a block: the rims of light and shade are
                // single device pixels.
                const QImage enlarged =
                    single.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
                EXPECT_NE(picture, enlarged);
            }
        }
    }
    // The large cap's rim at 2x: one device pixel of white, then the light grey face.
    const QImage cap = FaderKnobs::LargeHorizontal(2.0);
    // At 2x the outline takes rows 0 and 1, the white rim row 2 alone, and the face starts at row
    // 3. A cap enlarged from 1x would still be white in row 3. The columns at the left edge follow
    // the same count.
    EXPECT_EQ(cap.pixel(10, 2), kWhite);
    EXPECT_EQ(cap.pixel(10, 3), Rgb(204, 204, 204));
    EXPECT_EQ(cap.pixel(2, 10), kWhite);
    EXPECT_EQ(cap.pixel(3, 10), Rgb(204, 204, 204));
    const QImage upright = FaderKnobs::LargeVertical(2.0);
    // The upright cap must be the lying one with x and y exchanged; the size is asserted first so
    // that the swapped coordinates below stay inside the picture.
    ASSERT_EQ(upright.size(), cap.size().transposed());
    for (int y = 0; y < cap.height(); ++y)
        for (int x = 0; x < cap.width(); ++x)
            EXPECT_EQ(upright.pixel(y, x), cap.pixel(x, y)) << x << "," << y;
}

TEST_F(FaderDrawing, OnADenseScreenEverythingLiesAtItsLogicalPlace) {
    const struct {
        qreal ratio;
        // The knob's corner in device pixels. Its logical place is (92, 1): at 1.5 that gives 138
        // and 1.5, rounded to 2, and at 2.0 it gives 184 and 2.
        QPoint knob;
    } cases[] = {{1.5, {138, 2}}, {2.0, {184, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        Fader* fader = Place(Fader1Settings(), QSize(222, 22));
        ASSERT_TRUE(MoveToScreen(&host_, c.ratio));
        // Grabbing makes the fader paint on the new screen before its picture is read.
        fader->grab();
        const QImage& image = fader->Image();
        EXPECT_EQ(image.size(), QSize(222, 22) * c.ratio);
        EXPECT_EQ(image.devicePixelRatio(), c.ratio);
        // The knob at 120 covers the logical columns 92 to 121.
        const QImage& knob = fader->DSH();
        EXPECT_EQ(knob.size(), QSize(30, 20) * c.ratio);
        EXPECT_EQ(image.copy(QRect(c.knob, knob.size())), knob);
        // The groove left of it: dark grey over the logical rows 10 and 11, white over row 12,
        // each logical row from its rounded top edge to the next one's.
        const auto edge = [&c](int row) { return qRound(row * c.ratio); };
        const int x = static_cast<int>(50 * c.ratio);
        for (int y = 0; y < image.height(); ++y) {
            const QRgb expected = y >= edge(10) && y < edge(12)   ? kDarkGrey
                                  : y >= edge(12) && y < edge(13) ? kWhite
                                                                  : kBlack;
            EXPECT_EQ(image.pixel(x, y), expected) << y;
        }
        // Going back to ratio 1 must give a picture of plain size again, with the knob at its
        // logical place.
        ASSERT_TRUE(MoveToScreen(&host_, 1.0));
        fader->grab();
        EXPECT_EQ(fader->Image().size(), QSize(222, 22));
        EXPECT_TRUE(ShowsAt(*fader, fader->DSH(), 92, 1));
    }
}

TEST(FaderKnobPictures, LargeCapsHaveTheirOutlineSlitAndGreyFaces) {
    const Fader fader;
    const QImage& horizontal = fader.DSH();
    ASSERT_EQ(horizontal.size(), QSize(30, 20));
    ASSERT_EQ(fader.DSV().size(), QSize(20, 30));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
            // The outline is one pixel wide at the top, left and right and two at the bottom (rows
            // 18 and 19); columns 14 and 15 are the slit between the halves.
            const bool outline = y == 0 || x == 0 || x == 29 || y >= 18 || x == 14 || x == 15;
            const QRgb pixel = horizontal.pixel(x, y);
            if (outline)
                EXPECT_EQ(pixel, kBlack) << x << "," << y;
            else
                EXPECT_TRUE(IsGrey(pixel, 204) || IsGrey(pixel, 153) || IsGrey(pixel, 255)) << x << "," << y;
            // The upright cap: outline at the top, bottom and left, two columns at the right.
            EXPECT_EQ(fader.DSV().pixel(y, x), pixel) << x << "," << y;
        }
    }
    // The halves are columns 1 to 13 and 16 to 28, rows 1 to 17, so neither outline nor slit is
    // included. The loop above accepts a face of a single grey; this one demands all three levels
    // in each half.
    for (const int left : {1, 16}) {
        const QImage half = horizontal.copy(left, 1, 13, 17);
        for (const int level : {204, 153, 255}) {
            bool found = false;
            for (int y = 0; y < half.height(); ++y) {
                for (int x = 0; x < half.width(); ++x)
                    found = found || IsGrey(half.pixel(x, y), level);
            }
            EXPECT_TRUE(found) << "half at " << left << " lacks grey " << level;
        }
    }
}

TEST(FaderKnobPictures, SmallBarsHaveTheirStripes) {
    const Fader fader;
    const int stripes[] = {128, 255, 192, 192, 192, 128, 255};
    // The lying bar is not the upright one turned: its first two stripes are exchanged, white
    // before grey.
    const int turned[] = {255, 128, 192, 192, 192, 128, 255};
    const QImage& vertical = fader.DraggerSourceV();
    const QImage& horizontal = fader.DraggerSourceH();
    ASSERT_EQ(vertical.size(), QSize(20, 9));
    ASSERT_EQ(horizontal.size(), QSize(9, 20));
    for (int along = 0; along < 20; ++along) {
        for (int across = 0; across < 9; ++across) {
            const bool outline = along == 0 || along == 19 || across == 0 || across == 8;
            // The stripes are looked up only inside the outline, where across runs from 1 to 7 and
            // the index from 0 to 6.
            const QRgb expectedV =
                outline ? kBlack : qRgb(stripes[across - 1], stripes[across - 1], stripes[across - 1]);
            const QRgb expectedH =
                outline ? kBlack : qRgb(turned[across - 1], turned[across - 1], turned[across - 1]);
            EXPECT_EQ(vertical.pixel(along, across), expectedV) << along << "," << across;
            EXPECT_EQ(horizontal.pixel(across, along), expectedH) << across << "," << along;
        }
    }
}

TEST_F(FaderDrawing, ResizingMeasuresTheTrackAndForcesTheThickness) {
    struct Case {
        const char* name;
        PropertyBag bag;
        QSize given;
        QSize result;
        int end;
        int span;
    };
    // The track ends at the length less 1. The span is the length less 10 for the small upright
    // knob, less 15 for the small lying one and less 30 for a large one: 150 - 10 = 140, 150 - 15
    // = 135, 222 - 30 = 192. Whatever thickness is given, the fader makes it 22.
    const Case cases[] = {
        {"vertical small", PropertyBag{}, QSize(100, 150), QSize(22, 150), 149, 140},
        {"vertical large", PropertyBag{{"butsz", 1}}, QSize(100, 150), QSize(22, 150), 149, 120},
        {"horizontal small", PropertyBag{{"style", 1}}, QSize(150, 60), QSize(150, 22), 149, 135},
        {"horizontal large", PropertyBag{{"style", 1}, {"butsz", 1}}, QSize(150, 60), QSize(150, 22), 149,
         120},
        {"Fader1", Fader1Settings(), QSize(222, 22), QSize(222, 22), 221, 192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fader* fader = Place(c.bag, c.given);
        EXPECT_EQ(fader->size(), c.result);
        EXPECT_EQ(fader->Image().size(), c.result);
        const bool vertical = fader->Style() == 0;
        EXPECT_EQ(vertical ? fader->TrackEndV() : fader->TrackEndH(), c.end);
        EXPECT_EQ(vertical ? fader->TrackSpanV() : fader->TrackSpanH(), c.span);
    }
}

TEST_F(FaderDrawing, RestoredKnobSizeMeetsTheTrackOnlyAtTheFirstSizing) {
    // Built by hand instead of with Place, because the state between reading the properties and
    // the first sizing is what counts here. The parent host_ owns the fader.
    auto* fader = new Fader(&host_);
    fader->ReadProperties(Fader1Settings());
    // Measured when Style was set, while ButSz still held 0.
    EXPECT_EQ(fader->TrackSpanH(), fader->width() - 15);
    fader->setGeometry(0, 0, 222, 22);
    fader->show();
    host_.show();
    // The sizing measures again, now with the large knob: 222 - 30 = 192 instead of 222 - 15.
    EXPECT_EQ(fader->TrackSpanH(), 192);
    EXPECT_DOUBLE_EQ(fader->OneIncrement(), 190.0 / 249.0);
}

TEST_F(FaderDrawing, StoredFadersPlaceTheirKnobs) {
    struct Case {
        const char* name;
        PropertyBag bag;
        int value;
        double increment;
        int left;
    };
    // The step is the span of 192 less 2, shared among the values: 249 steps for Fader1, 7 for
    // Fader2. The knob's left column is the value times the step, rounded: 120 * 190 / 249 = 91.57
    // gives 92, and 3 * 190 / 7 = 81.43 gives 81.
    const Case cases[] = {
        {"Fader1 at 120", Fader1Settings(), 120, 190.0 / 249.0, 92},
        {"Fader1 at 249", Fader1Settings(), 249, 190.0 / 249.0, 190},
        {"Fader1 at 0", Fader1Settings(), 0, 190.0 / 249.0, 0},
        {"Fader2 at 3", Fader2Settings(), 3, 190.0 / 7.0, 81},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fader* fader = Place(c.bag, QSize(222, 22));
        fader->setValue(c.value);
        EXPECT_DOUBLE_EQ(fader->OneIncrement(), c.increment);
        EXPECT_TRUE(ShowsAt(*fader, fader->DSH(), c.left, 1));
        // Left of the knob the groove runs on.
        if (c.left > 4) {
            // The groove starts at column 4, so a knob standing at 0 has none to its left and is
            // left out of this check.
            EXPECT_EQ(fader->Image().pixel(c.left - 1, 10), kDarkGrey);
        }
    }
}

TEST_F(FaderDrawing, KnobPlacementRoundsHalvesToEven) {
    // Every track below is sized so that one value step is 2.5 pixels.
    struct Case {
        const char* name;
        PropertyBag bag;
        QSize size;
        int value;
        int left;
        int top;
    };
    const PropertyBag verticalSmall{{"max", 80}};
    const PropertyBag verticalLarge{{"max", 80}, {"butsz", 1}};
    const PropertyBag horizontalSmall{{"max", 80}, {"style", 1}};
    const PropertyBag horizontalLarge{{"max", 80}, {"style", 1}, {"butsz", 1}};
    // With steps of 2.5 the values 1 and 3 from an end fall on halves: 2.5 goes to 2 and 7.5 to 8.
    // The small knobs start at 1 and differ in when that 1 counts. Upright, it comes on top of the
    // rounded distance, giving 3 and 9; lying, it is inside the rounding, so 3.5 gives 4 and 8.5
    // gives 8.
    const Case cases[] = {
        {"vertical small", verticalSmall, QSize(22, 211), 80, 1, 1},
        {"vertical small", verticalSmall, QSize(22, 211), 79, 1, 3},
        {"vertical small", verticalSmall, QSize(22, 211), 77, 1, 9},
        {"vertical small", verticalSmall, QSize(22, 211), 0, 1, 201},
        {"vertical large", verticalLarge, QSize(22, 252), 80, 1, 0},
        {"vertical large", verticalLarge, QSize(22, 252), 79, 1, 2},
        {"vertical large", verticalLarge, QSize(22, 252), 77, 1, 8},
        {"vertical large", verticalLarge, QSize(22, 252), 0, 1, 200},
        {"horizontal small", horizontalSmall, QSize(211, 22), 0, 1, 1},
        {"horizontal small", horizontalSmall, QSize(211, 22), 1, 4, 1},
        {"horizontal small", horizontalSmall, QSize(211, 22), 3, 8, 1},
        {"horizontal small", horizontalSmall, QSize(211, 22), 80, 201, 1},
        {"horizontal large", horizontalLarge, QSize(232, 22), 0, 0, 1},
        {"horizontal large", horizontalLarge, QSize(232, 22), 1, 2, 1},
        {"horizontal large", horizontalLarge, QSize(232, 22), 3, 8, 1},
        {"horizontal large", horizontalLarge, QSize(232, 22), 80, 200, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.value));
        Fader* fader = Place(c.bag, c.size);
        fader->setValue(c.value);
        EXPECT_DOUBLE_EQ(fader->OneIncrement(), 2.5);
        // Style picks the direction and ButSz the size, 0 being upright and small, so this is the
        // picture expected at the listed corner.
        const QImage& knob = fader->Style() == 0
                                 ? (fader->ButSz() == 0 ? fader->DraggerSourceV() : fader->DSV())
                                 : (fader->ButSz() == 0 ? fader->DraggerSourceH() : fader->DSH());
        EXPECT_TRUE(ShowsAt(*fader, knob, c.left, c.top));
    }
}

TEST_F(FaderDrawing, HorizontalGrooveRunsFromColumnFourToTheFourthFromTheEnd) {
    // Knob at one end, then at the other, so that every groove column shows once.
    for (const int value : {0, 249}) {
        SCOPED_TRACE(value);
        PropertyBag bag = Fader1Settings();
        bag.WriteProperty("backcolor", kBackColor, 0);
        Fader* fader = Place(bag, QSize(222, 22));
        fader->setValue(value);
        const QImage& image = fader->Image();
        // At value 0 the knob covers columns 0 to 29, at 249 columns 190 to 219; the loop takes
        // the part of the groove that is left free.
        const int first = value == 0 ? 30 : 4;
        const int last = value == 0 ? 217 : 189;
        for (int x = first; x <= last; ++x) {
            EXPECT_EQ(image.pixel(x, 9), kBack) << x;
            EXPECT_EQ(image.pixel(x, 10), kDarkGrey) << x;
            EXPECT_EQ(image.pixel(x, 11), kDarkGrey) << x;
            EXPECT_EQ(image.pixel(x, 12), kWhite) << x;
            EXPECT_EQ(image.pixel(x, 13), kBack) << x;
        }
        // The first column outside the groove, taken at the end the knob does not cover in this
        // round: 218 with the knob at the left, 3 with it at the right.
        const int beyond = value == 0 ? 218 : 3;
        for (int y = 9; y <= 13; ++y)
            EXPECT_EQ(image.pixel(beyond, y), kBack) << y;
    }
}

TEST_F(FaderDrawing, VerticalGrooveHasItsLitAndShadedEdges) {
    // Tick marks are off because they would cross the columns beside the groove. The step is 2.5,
    // so value 40 puts the small knob 100 rows below its top place at row 1.
    Fader* fader =
        Place(PropertyBag{{"max", 80}, {"value", 40}, {"tickmarks", false}, {"backcolor", kBackColor}},
              QSize(22, 211));
    const QImage& image = fader->Image();
    const int end = 210;
    ASSERT_EQ(fader->TrackEndV(), end);
    for (int x = 9; x <= 12; ++x) {
        EXPECT_EQ(image.pixel(x, 1), kBack) << x;
        EXPECT_EQ(image.pixel(x, 2), kDarkGrey) << x;
        // The groove's last row is end - 3, so row 208 already shows the ground.
        EXPECT_EQ(image.pixel(x, end - 2), kBack) << x;
    }
    for (int y = 3; y <= end - 3; ++y) {
        if (y >= 101 && y <= 109)
            continue; // the knob at 40 covers rows 101 to 109
        EXPECT_EQ(image.pixel(8, y), kBack) << y;
        EXPECT_EQ(image.pixel(9, y), kDarkGrey) << y;
        EXPECT_EQ(image.pixel(10, y), kBlack) << y;
        EXPECT_EQ(image.pixel(11, y), kBlack) << y;
        EXPECT_EQ(image.pixel(12, y), kWhite) << y;
        EXPECT_EQ(image.pixel(13, y), kBack) << y;
    }
    EXPECT_TRUE(ShowsAt(*fader, fader->DraggerSourceV(), 1, 101));
}

TEST_F(FaderDrawing, Fader2TickMarksStandEveryFivePixels) {
    PropertyBag bag = Fader2Settings();
    bag.WriteProperty("backcolor", kBackColor, 0);
    const Fader* fader = Place(bag, QSize(222, 22));
    const QImage& image = fader->Image();
    // The knob at 3 covers columns 81 to 110.
    std::vector<int> expected;
    for (int x = 4; x <= 219; x += 5) {
        if (x < 81 || x > 110)
            expected.push_back(x);
    }
    std::vector<int> marked;
    for (int x = 0; x < 222; ++x) {
        // Row 7 crosses the tick marks, which span rows 6 to 16, but lies above the groove, so
        // black here can only be a mark once the knob's columns are left out.
        if (image.pixel(x, 7) == kBlack && (x < 81 || x > 110))
            marked.push_back(x);
    }
    EXPECT_EQ(marked, expected);
    for (int y = 6; y <= 16; ++y) {
        // Column 4 lies under the groove, column 219 beyond its end.
        const QRgb under = y == 12 ? kWhite : y >= 10 && y <= 11 ? kDarkGrey : kBlack;
        EXPECT_EQ(image.pixel(4, y), under) << y;
        EXPECT_EQ(image.pixel(219, y), kBlack) << y;
    }
    for (const int x : {4, 219}) {
        EXPECT_EQ(image.pixel(x, 5), kBack);
        EXPECT_EQ(image.pixel(x, 17), kBack);
    }
}

TEST_F(FaderDrawing, VerticalTickMarksRunAcrossColumnsFiveToSixteen) {
    const Fader* fader = Place(PropertyBag{{"value", 100}, {"backcolor", kBackColor}}, QSize(22, 100));
    const QImage& image = fader->Image();
    // End row 99: marks at rows 4, 9, ... 94; the knob at the top covers rows 1 to 9.
    std::vector<int> expected;
    for (int y = 14; y <= 94; y += 5)
        expected.push_back(y);
    std::vector<int> marked;
    // Column 6 lies within the marks but left of the groove, and starting at row 10 skips the knob
    // along with the marks it hides at rows 4 and 9.
    for (int y = 10; y < 100; ++y) {
        if (image.pixel(6, y) == kBlack)
            marked.push_back(y);
    }
    EXPECT_EQ(marked, expected);
    EXPECT_EQ(image.pixel(4, 14), kBack);
    EXPECT_EQ(image.pixel(5, 14), kBlack);
    EXPECT_EQ(image.pixel(16, 14), kBlack);
    EXPECT_EQ(image.pixel(17, 14), kBack);
}

TEST_F(FaderDrawing, TickSpacingBelowOneMarksEveryPixel) {
    for (const qint16 spacing : {qint16(0), qint16(-3)}) {
        SCOPED_TRACE(spacing);
        PropertyBag bag = Fader2Settings();
        bag.WriteProperty("backcolor", kBackColor, 0);
        Fader* fader = Place(bag, QSize(222, 22));
        fader->setValue(0);
        // A step of 0 or -3 would never carry a walk along the track to its end; such spacings
        // must draw as a step of 1 does. The knob at 0 leaves every column from 30 on free to show
        // it.
        fader->setTickMarkCnt(spacing);
        for (int x = 30; x <= 219; ++x)
            EXPECT_EQ(fader->Image().pixel(x, 7), kBlack) << x;
        EXPECT_EQ(fader->Image().pixel(220, 7), kBack);
    }
}

TEST_F(FaderDrawing, HalfMarkIsTwoPixelsWideAcrossTheMiddle) {
    struct Case {
        int length;
        int first;
    };
    // 222 pixels: end 221, the middle at 110.5 between pixels 110 and 111.
    const Case cases[] = {{222, 110}, {221, 109}};
    const quint32 color = 0x00FF8000; // red 0, green 0x80, blue 0xFF
    const QRgb mark = qRgb(0, 0x80, 0xFF);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const PropertyBag common{
            {"halfmark", true}, {"halfmarkcolor", color}, {"tickmarks", false}, {"backcolor", kBackColor}};
        PropertyBag horizontalBag = common;
        horizontalBag.WriteProperty("style", 1, 0);
        // The picture is copied into a value here, so it no longer depends on the fader when the
        // next one is placed.
        const QImage horizontal = Place(horizontalBag, QSize(c.length, 22))->Image();
        const QImage vertical = Place(common, QSize(22, c.length))->Image();
        for (int along = 1; along <= 21; ++along) {
            const bool groove = along >= 9 && along <= 12;
            const bool horizontalGroove = along >= 10 && along <= 12;
            for (const int at : {c.first, c.first + 1}) {
                // The mark must show exactly where the groove does not cover it; the groove is one
                // pixel wider upright (columns 9 to 12) than lying (rows 10 to 12).
                EXPECT_EQ(horizontal.pixel(at, along) == mark, !horizontalGroove) << at << "," << along;
                EXPECT_EQ(vertical.pixel(along, at) == mark, !groove) << along << "," << at;
            }
            EXPECT_EQ(horizontal.pixel(c.first - 1, along) == mark, false);
            EXPECT_EQ(horizontal.pixel(c.first + 2, along) == mark, false);
            EXPECT_EQ(vertical.pixel(along, c.first - 1) == mark, false);
            EXPECT_EQ(vertical.pixel(along, c.first + 2) == mark, false);
        }
        EXPECT_EQ(horizontal.pixel(c.first, 0), kBack);
        EXPECT_EQ(vertical.pixel(0, c.first), kBack);
    }
}

TEST_F(FaderDrawing, DirectKnobDrawingClampsTheVariableAndLeavesTheOldKnob) {
    Fader* fader = Place(Fader1Settings(), QSize(222, 22));
    qint16 beyond = 500;
    // DrawPicAtValue takes its argument by reference and writes the clamped value back, so 500
    // becomes 249, while the fader's own Value stays at 120. It only adds a knob: the one at 92 is
    // still there beside the new one at 190.
    fader->DrawPicAtValue(beyond);
    EXPECT_EQ(beyond, 249);
    EXPECT_EQ(fader->Value(), 120);
    EXPECT_TRUE(ShowsAt(*fader, fader->DSH(), 92, 1));
    EXPECT_TRUE(ShowsAt(*fader, fader->DSH(), 190, 1));
    qint16 below = -7;
    fader->DrawPicAtValue(below);
    EXPECT_EQ(below, 0);
    EXPECT_TRUE(ShowsAt(*fader, fader->DSH(), 0, 1));
    // Setting the half mark redraws the whole picture, which removes the extra knob.
    fader->setHalfMark(false);
    EXPECT_FALSE(ShowsAt(*fader, fader->DSH(), 190, 1));
}

TEST_F(FaderDrawing, WorkingKnobIsChosenWhenStyleIsSet) {
    Fader* fader = Place(PropertyBag{{"max", 98}, {"value", 40}, {"butsz", 1}}, QSize(22, 222));
    // The working knob is picked at this moment from Style and ButSz, here the large lying cap.
    // The resize that follows gives the track its lying length of 222.
    fader->setStyle(1);
    EXPECT_EQ(fader->DraggerSource(), fader->DSH());
    fader->resize(222, 22);
    ASSERT_EQ(fader->TrackSpanH(), 192);
    // With the small knob chosen afterwards the working knob, still the large cap, is drawn;
    // the measures stay those of the large knob: (192 + 4) / 98 = 2 pixels per step.
    fader->setButSz(0);
    EXPECT_EQ(fader->TrackSpanH(), 192);
    // Value 40 at 2 pixels per step, plus the 1 at which a small lying knob starts, gives column
    // 81.
    EXPECT_TRUE(ShowsAt(*fader, fader->DSH(), 81, 1));
}

TEST_F(FaderDrawing, BackColorIsRedInTheLowByte) {
    const Fader* fader = Place(PropertyBag{{"backcolor", 0x00336699}}, QSize(22, 100));
    // This corner and the opposite one lie clear of knob, groove and marks, so they show the bare
    // ground.
    EXPECT_EQ(fader->Image().pixel(0, 0), qRgb(0x99, 0x66, 0x33));
    EXPECT_EQ(fader->Image().pixel(21, 99), qRgb(0x99, 0x66, 0x33));
}

TEST_F(FaderDrawing, PaintingShowsTheBackImage) {
    Fader* fader = Place(Fader2Settings(), QSize(222, 22));
    // Qt counts images of different formats as unequal, so the grabbed one is brought to RGB32
    // before the comparison.
    EXPECT_EQ(fader->grab().toImage().convertToFormat(QImage::Format_RGB32), fader->Image());
}
