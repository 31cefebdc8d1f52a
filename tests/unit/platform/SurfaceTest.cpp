/*
 * Checks how pictures, exclusive-or lines, text and block copies turn out in device pixels, many
 * of them at the ratios 1, 1.5 and 2. The Surface tests draw through its methods and read the
 * result back from the image behind hDC, while the BitBlt and DeviceLayer tests work on bare
 * images. Where the screen matters, SurfaceOnScreen shows a window and moves it to a screen of the
 * wanted ratio, and a test has to check placed before it relies on that ratio. Most comparisons
 * are exact, pixel by pixel.
 */
#include "Surface.h"

#include "BitBlt.h"
#include "CachedLabel.h"
#include "DenseScreens.h"
#include "DeviceLayer.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// A checkerboard of 4-pixel squares, drawn for the ratio: one device pixel in each square's
// top-left corner is white, a detail that exists only in device pixels.
StdPicture Checkerboard(QSize size) {
    // Captures the size by value, since the picture may call this for a new ratio after
    // Checkerboard has returned.
    return StdPicture([size](qreal ratio) {
        QImage image = DeviceLayer::Make(size, ratio);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Goes back to logical pixels before dividing by 4. At 1.5, x = 5 gives 3 and
                // square 0, x = 6 gives 4 and square 1, so a square is 6 device pixels wide.
                const int square = static_cast<int>(x / ratio) / 4 + static_cast<int>(y / ratio) / 4;
                image.setPixel(x, y, square % 2 ? qRgb(200, 150, 90) : qRgb(10, 20, 30));
            }
        }
        // A single device pixel at any ratio; a picture drawn for 1 and enlarged to 2 would show
        // it as four.
        image.setPixel(0, 0, qRgb(255, 255, 255));
        return image;
    });
}

// A window on the screen of a ratio, holding a surface of the given size.
struct SurfaceOnScreen {
    QWidget window;
    // A child of the window, which deletes it. The window stands first because the surface is
    // built with its address.
    Surface* surface;

    SurfaceOnScreen(qreal ratio, QSize size) : surface(new Surface(&window)) {
        window.resize(size + QSize(20, 20));
        surface->setGeometry(QRect(QPoint(10, 10), size));
        window.show();
        // Kept for the test to check, because a gtest ASSERT returns from its function and cannot
        // be used in a constructor.
        placed = MoveToScreen(&window, ratio);
    }
    bool placed = false;
};

const qreal ratios[] = {1.0, 1.5, 2.0};

} // namespace

TEST(Surface, LayerHoldsTheLogicalSizeTimesTheRatioInDevicePixels) {
    for (const qreal ratio : ratios) {
        SCOPED_TRACE(ratio);
        SurfaceOnScreen on(ratio, {121, 90});
        ASSERT_TRUE(on.placed);
        on.surface->SetPicture(Checkerboard({40, 30}));
        const QImage& layer = *on.surface->hDC();
        // At 1.5 the width 121 becomes 181.5 and is rounded up to 182, so the last logical column
        // is covered whole; 90 becomes exactly 135.
        EXPECT_EQ(layer.size(),
                  QSize(static_cast<int>(std::ceil(121 * ratio)), static_cast<int>(90 * ratio)));
        EXPECT_EQ(layer.devicePixelRatio(), ratio);
        // The picture lies on the layer pixel for pixel, as drawn for the ratio.
        const QImage picture = on.surface->Picture().At(ratio);
        EXPECT_EQ(layer.copy(picture.rect()), picture.copy(picture.rect()));
        EXPECT_EQ(layer.pixel(0, 0), qRgb(255, 255, 255));
    }
}

TEST(Surface, XorLineDrawnTwiceRestoresTheLayerExactly) {
    for (const qreal ratio : ratios) {
        SCOPED_TRACE(ratio);
        SurfaceOnScreen on(ratio, {120, 90});
        ASSERT_TRUE(on.placed);
        Surface& surface = *on.surface;
        surface.SetPicture(Checkerboard({120, 90}));
        surface.SetDrawMode(Surface::DrawMode::XorPen);
        surface.SetDrawWidth(5);
        const QImage before = surface.hDC()->copy();

        // A slanted line with fractional end points, as the swinging pendulum draws it.
        surface.Line({60, 85}, {21.37f, 8.6f}, QColor(120, 120, 120));
        // Shows that the first line did change the layer, without which the comparison after the
        // second would prove nothing.
        EXPECT_NE(*surface.hDC(), before);
        // Exclusive-or with the same colour twice gives back the old value, but only if both lines
        // touch the same pixels and each line flips a pixel once.
        surface.Line({60, 85}, {21.37f, 8.6f}, QColor(120, 120, 120));
        EXPECT_EQ(*surface.hDC(), before);
    }
}

TEST(Surface, WideXorLineCoversItsLogicalColumnsAtEveryRatio) {
    // A line through x = 20, five pixels wide, covers the logical columns 18 to 22: at 1.5 the
    // device columns whose middles lie within them.
    const struct {
        qreal ratio;
        int first;
        int count;
    } cases[] = {{1.0, 18, 5}, {1.5, 27, 8}, {2.0, 36, 10}};
    // At 1.5 the line's middle is (20 + 0.5) * 1.5 - 0.5 = 30.25 and half its width 3.75, so it
    // reaches from 26.5 to 34: columns 27 to 34, eight of them, with the one right on the edge
    // included.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        SurfaceOnScreen on(c.ratio, {40, 40});
        ASSERT_TRUE(on.placed);
        Surface& surface = *on.surface;
        surface.SetDrawMode(Surface::DrawMode::XorPen);
        surface.SetDrawWidth(5);
        surface.Line({20, 35}, {20, 5}, QColor(120, 120, 120));
        const QImage& layer = *surface.hDC();
        // Halfway between the ends at 5 and 35, where the shape of the ends has no influence on
        // the width.
        const int row = static_cast<int>(20 * c.ratio);
        int first = -1;
        int count = 0;
        for (int x = 0; x < layer.width(); ++x) {
            // The layer is black here, so a pixel flipped once shows the line's own colour.
            if (layer.pixel(x, row) == qRgb(120, 120, 120)) {
                first = first < 0 ? x : first;
                ++count;
            } else {
                EXPECT_EQ(layer.pixel(x, row), qRgb(0, 0, 0)) << x;
            }
        }
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(count, c.count);
    }
}

TEST(DeviceLayer, XorLineFlipsThePixelsWithinHalfItsWidthOfTheSegment) {
    // Segments of every slant and length, some shorter than they are wide, with fractional ends,
    // against the pixels whose centres lie within half the width of them, one by one.
    std::mt19937 random(17);
    // Reaches 4 beyond the 40-pixel layer on both sides, so lines cut off at the edges are tried
    // too.
    std::uniform_real_distribution<double> coordinate(-4.0, 44.0);
    std::uniform_real_distribution<double> widths(1.0, 9.0);
    for (const qreal ratio : ratios) {
        for (int line = 0; line < 150; ++line) {
            const QPointF a(coordinate(random), coordinate(random));
            // Each fifth segment is about 0.36 long, shorter than the smallest width of 1, and
            // comes out almost as a disc.
            const QPointF b =
                line % 5 == 0 ? a + QPointF(0.3, -0.2) : QPointF(coordinate(random), coordinate(random));
            const double width = widths(random);
            QImage layer = DeviceLayer::Make({40, 40}, ratio);
            DeviceLayer::XorLine(layer, a, b, width, qRgb(1, 2, 3));
            // Whole numbers stand for the middles of pixels, hence the half added before scaling
            // and taken off after it. At 2, logical 20 becomes 40.5, midway between the device
            // pixels 40 and 41 that it covers.
            const auto device = [ratio](double logical) { return (logical + 0.5) * ratio - 0.5; };
            const QPointF da(device(a.x()), device(a.y()));
            const QPointF d = QPointF(device(b.x()), device(b.y())) - da;
            const double length2 = QPointF::dotProduct(d, d);
            const double radius = width / 2 * ratio;
            int mismatched = 0;
            for (int y = 0; y < layer.height(); ++y) {
                for (int x = 0; x < layer.width(); ++x) {
                    const QPointF p(x, y);
                    // Where on the segment the point nearest to p lies, from 0 at the first end to
                    // 1 at the other. Clamping makes the ends round; a segment without length uses
                    // its first end instead of dividing by zero.
                    const double t =
                        length2 > 0 ? std::clamp(QPointF::dotProduct(p - da, d) / length2, 0.0, 1.0) : 0.0;
                    const QPointF off = da + t * d - p;
                    // Pixels a hair's breadth from the edge may fall either way.
                    const double distance = std::sqrt(QPointF::dotProduct(off, off));
                    if (std::abs(distance - radius) < 1e-9)
                        continue;
                    const bool inside = distance < radius;
                    // Adds 1 when the layer and the distance disagree, whether a pixel is missing
                    // or flipped too much.
                    mismatched += (layer.pixel(x, y) == qRgb(1, 2, 3)) != inside;
                }
            }
            ASSERT_EQ(mismatched, 0) << "ratio " << ratio << " line " << line;
        }
    }
}

TEST(Surface, ClsBringsBackThePictureAndResetsThePrintPosition) {
    Surface surface;
    surface.resize(60, 50);
    surface.SetBackColor(Qt::blue);
    surface.SetPicture(Checkerboard({40, 30}));
    const QImage clean = surface.hDC()->copy();
    EXPECT_EQ(clean.pixel(50, 40), QColor(Qt::blue).rgb()); // outside the picture: back colour

    // The line and the text both have to go with Cls: the line runs across the picture and the
    // back colour alike.
    surface.Line({0, 0}, {59, 49}, Qt::white);
    surface.Print(QStringLiteral("120"));
    EXPECT_GT(surface.CurrentY, 0);
    surface.Cls();
    EXPECT_EQ(*surface.hDC(), clean);
    EXPECT_EQ(surface.CurrentY, 0);
}

TEST(Surface, PrintWritesInTheForeColour) {
    Surface surface;
    surface.resize(80, 40);
    surface.SetForeColor(QColor(0, 255, 0));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(24);
    font.setBold(true);
    surface.SetFont(font);
    surface.Print(QStringLiteral("888"));
    int green = 0;
    // Counts pure green alone. Smoothed edges of the digits mix with the background, so the test
    // asks for more than 50 such pixels and not for an exact number.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            green += surface.hDC()->pixel(x, y) == qRgb(0, 255, 0);
    EXPECT_GT(green, 50);
}

TEST(Surface, OnAScreenOfAnotherDensityTheLayerIsDrawnAnewWithItsLinesAndText) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    // The same calls go to both surfaces, one drawn at ratio 1 and then moved to 2, the other
    // drawn at 2 from the start. Equal layers show that the move repeats the drawing at the new
    // density instead of enlarging the old pixels.
    const auto draw = [&font](Surface& surface) {
        surface.SetPicture(Checkerboard({100, 80}));
        surface.SetForeColor(QColor(0, 255, 0));
        surface.SetFont(font);
        surface.Print(QStringLiteral("131 SliderTop"));
        surface.SetDrawMode(Surface::DrawMode::XorPen);
        surface.SetDrawWidth(5);
        surface.Line({50, 75}, {50, 10}, QColor(120, 120, 120));
        // A line drawn twice is gone, on the new layer as well, also when another line in
        // exclusive-or came between, as when a new pendulum is drawn before the old one is erased.
        surface.Line({10, 70}, {90.5f, 33.3f}, QColor(120, 120, 120));
        surface.Line({10, 70}, {90.5f, 33.3f}, QColor(120, 120, 120));
        surface.Line({20, 70}, {30.5f, 13.3f}, QColor(120, 120, 120));
        surface.Line({25, 70}, {40.5f, 3.3f}, QColor(120, 120, 120));
        surface.Line({20, 70}, {30.5f, 13.3f}, QColor(120, 120, 120));
    };
    SurfaceOnScreen moved(1.0, {100, 80});
    ASSERT_TRUE(moved.placed);
    draw(*moved.surface);
    SurfaceOnScreen drawnThere(2.0, {100, 80});
    ASSERT_TRUE(drawnThere.placed);
    draw(*drawnThere.surface);

    ASSERT_TRUE(MoveToScreen(&moved.window, 2.0));
    EXPECT_EQ(*moved.surface->hDC(), *drawnThere.surface->hDC());
    // The pendulum drawn again in exclusive-or takes the line away exactly.
    moved.surface->Line({50, 75}, {50, 10}, QColor(120, 120, 120));
    drawnThere.surface->Line({50, 75}, {50, 10}, QColor(120, 120, 120));
    // A repeated line that differed from a fresh one by a single pixel would leave a trace here.
    EXPECT_EQ(*moved.surface->hDC(), *drawnThere.surface->hDC());
    // And back on the first screen.
    ASSERT_TRUE(MoveToScreen(&moved.window, 1.0));
    EXPECT_EQ(moved.surface->hDC()->devicePixelRatio(), 1.0);
    EXPECT_EQ(moved.surface->hDC()->size(), QSize(100, 80));
}

TEST(Surface, PaintingShowsTheLayerPixelForPixel) {
    for (const qreal ratio : ratios) {
        SCOPED_TRACE(ratio);
        SurfaceOnScreen on(ratio, {64, 48});
        ASSERT_TRUE(on.placed);
        on.surface->SetPicture(Checkerboard({64, 48}));
        // Converted because images of different formats do not compare as equal.
        const QImage shown = on.surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, *on.surface->hDC());
    }
}

TEST(BitBlt, RasterOperationsCombineAsAndOrAndCopy) {
    struct Case {
        RasterOperation op;
        QRgb dest, src, expected;
    };
    // For SRCAND, 0xF0 and 0x3C share the bits 0x30; for SRCPAINT, 0xF0 and 0x0C together make
    // 0xFC.
    const Case cases[] = {
        {SRCCOPY, qRgb(10, 200, 30), qRgb(1, 2, 3), qRgb(1, 2, 3)},
        {SRCAND, qRgb(0xF0, 0x0F, 0xFF), qRgb(0x3C, 0x3C, 0x00), qRgb(0x30, 0x0C, 0x00)},
        {SRCPAINT, qRgb(0xF0, 0x0F, 0x00), qRgb(0x0C, 0x30, 0x81), qRgb(0xFC, 0x3F, 0x81)},
    };
    for (const Case& c : cases) {
        QImage dest(8, 8, QImage::Format_RGB32);
        dest.fill(c.dest);
        QImage src(4, 4, QImage::Format_RGB32);
        src.fill(c.src);
        ASSERT_TRUE(BitBlt(&dest, 2, 3, 4, 4, &src, 0, 0, c.op));
        // The rectangle covers columns 2 to 5 and rows 3 to 6. Its first and last pixel are
        // checked, then the neighbours just left and right of them.
        EXPECT_EQ(dest.pixel(2, 3), c.expected) << c.op;
        EXPECT_EQ(dest.pixel(5, 6), c.expected) << c.op;
        EXPECT_EQ(dest.pixel(1, 3), c.dest) << "outside the rectangle, op " << c.op;
        EXPECT_EQ(dest.pixel(6, 6), c.dest) << "outside the rectangle, op " << c.op;
    }
}

TEST(BitBlt, CopiesEveryDevicePixelOfTheLogicalRectangle) {
    // At 1.5 the logical rectangle (3, 1, 4, 2) of the destination is the device rectangle
    // (5, 2, 6, 3); the source's logical (1, 2) is its device (2, 3).
    QImage dest = DeviceLayer::Make({10, 6}, 1.5);
    dest.fill(qRgb(9, 9, 9));
    QImage src = DeviceLayer::Make({6, 6}, 1.5);
    // Each source pixel carries its own column in red and its row in green, so a copy shifted by
    // one pixel is noticed.
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, qRgb(x, y, 100));
    ASSERT_TRUE(BitBlt(&dest, 3, 1, 4, 2, &src, 1, 2, SRCCOPY));
    for (int y = 0; y < dest.height(); ++y) {
        for (int x = 0; x < dest.width(); ++x) {
            // The edges are scaled and rounded: columns 3 and 7 become 4.5 and 10.5, so 5 and 11;
            // rows 1 and 3 become 1.5 and 4.5, so 2 and 5.
            const bool inside = x >= 5 && x < 11 && y >= 2 && y < 5;
            const QRgb expected = inside ? qRgb(x - 5 + 2, y - 2 + 3, 100) : qRgb(9, 9, 9);
            EXPECT_EQ(dest.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(BitBlt, ClipsAtTheEdgesOfBothImages) {
    QImage dest(6, 6, QImage::Format_RGB32);
    dest.fill(qRgb(9, 9, 9));
    QImage src(3, 3, QImage::Format_RGB32);
    src.fill(qRgb(1, 2, 3));
    // Four pixels wide from the source's column 1: two lie in the source; the destination ends
    // after column 5.
    ASSERT_TRUE(BitBlt(&dest, 4, -1, 4, 4, &src, 1, 0, SRCCOPY));
    // Row -1 of the destination would take the source's row 0, so rows 0 and 1 take its rows 1 and
    // 2, and from row 2 on the source has ended.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dest.pixel(x, y), x >= 4 && y <= 1 ? qRgb(1, 2, 3) : qRgb(9, 9, 9)) << x << "," << y;
}

TEST(BitBlt, MaskThenSpriteLeavesTheBackgroundOutsideTheShape) {
    QImage back(6, 1, QImage::Format_RGB32);
    back.fill(qRgb(90, 60, 30));
    QImage mask(6, 1, QImage::Format_RGB32);
    mask.fill(Qt::white);
    mask.setPixel(2, 0, qRgb(0, 0, 0));
    QImage sprite(6, 1, QImage::Format_RGB32);
    sprite.fill(Qt::black);
    sprite.setPixel(2, 0, qRgb(200, 201, 202));

    // White in the mask keeps the background and black clears it to 0; the sprite's black then
    // adds nothing and its colour fills the cleared pixel. The other way round, the mask would
    // wipe out the sprite.
    BitBlt(&back, 0, 0, 6, 1, &mask, 0, 0, SRCAND);
    BitBlt(&back, 0, 0, 6, 1, &sprite, 0, 0, SRCPAINT);
    EXPECT_EQ(back.pixel(2, 0), qRgb(200, 201, 202));
    EXPECT_EQ(back.pixel(1, 0), qRgb(90, 60, 30));
    EXPECT_EQ(back.pixel(3, 0), qRgb(90, 60, 30));
}

TEST(BitBlt, MissingImageOrAnotherDensityFails) {
    QImage dest(4, 4, QImage::Format_RGB32);
    dest.fill(Qt::black);
    // Compared once at the end, so none of the three refused calls may have touched a pixel.
    const QImage before = dest;
    EXPECT_FALSE(BitBlt(&dest, 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
    QImage empty;
    EXPECT_FALSE(BitBlt(&dest, 0, 0, 4, 4, &empty, 0, 0, SRCCOPY));
    QImage dense = DeviceLayer::Make({4, 4}, 2.0);
    dense.fill(Qt::white);
    EXPECT_FALSE(BitBlt(&dest, 0, 0, 4, 4, &dense, 0, 0, SRCCOPY));
    EXPECT_EQ(dest, before);
}

TEST(CachedLabel, ShowsItsTextAsAPlainLabelDoes) {
    for (const qreal ratio : ratios) {
        SCOPED_TRACE(ratio);
        QWidget window;
        window.resize(460, 420);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setBold(true);
        font.setPixelSize(333);
        auto* plain = new QLabel(QStringLiteral("1"), &window);
        auto* cached = new CachedLabel(QStringLiteral("1"), &window);
        for (QLabel* label : std::initializer_list<QLabel*>{plain, cached}) {
            label->setFont(font);
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Qt::white);
            label->setPalette(palette);
        }
        // Both labels get the same size and height, and the second starts at 230, past this one's
        // 225 columns, so they do not overlap.
        plain->setGeometry(0, -36, 225, 393);
        cached->setGeometry(230, -36, 225, 393);
        window.show();
        ASSERT_TRUE(MoveToScreen(&window, ratio));
        // "1" comes back after the other digits, so a picture kept from "8" or a wrong one found
        // for an earlier text would differ from the plain label.
        for (const QString text : {"1", "4", "8", "1"}) {
            plain->setText(text);
            cached->setText(text);
            const QImage expected = plain->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage shown = cached->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(shown.size(), expected.size());
            int differing = 0;
            int white = 0;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    const QRgb a = shown.pixel(x, y);
                    const QRgb b = expected.pixel(x, y);
                    // A difference of up to 2 of 255 grey levels is let pass, as the two ways of
                    // drawing may round smoothed edges differently.
                    differing += std::abs(qGray(a) - qGray(b)) > 2;
                    white += qGray(a) == 255;
                }
            }
            EXPECT_EQ(differing, 0) << text.toStdString();
            // Two blank labels would agree as well, so the digit must also be there. The bound
            // grows with the square of the ratio as the pixels do: 5000, 11250 and 20000.
            EXPECT_GT(white, 5000 * ratio * ratio) << text.toStdString() << ": the digit is shown";
        }
    }
}
