#include "Surface.h"

#include "BitBlt.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {
QImage Checkerboard(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, ((x / 4 + y / 4) % 2) ? qRgb(200, 150, 90) : qRgb(10, 20, 30));
    return image;
}
} // namespace

TEST(Surface, XorLineDrawnTwiceRestoresTheLayerExactly) {
    Surface surface;
    surface.resize(120, 90);
    surface.SetPicture(Checkerboard({120, 90}));
    surface.SetDrawMode(Surface::DrawMode::XorPen);
    surface.SetDrawWidth(5);
    const QImage before = surface.hDC()->copy();

    // A slanted line with fractional end points, as the swinging pendulum draws it.
    surface.Line({60, 85}, {21.37f, 8.6f}, QColor(120, 120, 120));
    EXPECT_NE(*surface.hDC(), before);
    surface.Line({60, 85}, {21.37f, 8.6f}, QColor(120, 120, 120));
    EXPECT_EQ(*surface.hDC(), before);
}

TEST(Surface, XorOnBlackShowsThePenColour) {
    Surface surface;
    surface.resize(40, 40);
    surface.SetDrawMode(Surface::DrawMode::XorPen);
    surface.SetDrawWidth(5);
    surface.Line({20, 35}, {20, 5}, QColor(120, 120, 120));
    EXPECT_EQ(surface.hDC()->pixel(20, 20), qRgb(120, 120, 120));
    EXPECT_EQ(surface.hDC()->pixel(22, 20), qRgb(120, 120, 120)); // five pixels wide
    EXPECT_EQ(surface.hDC()->pixel(25, 20), qRgb(0, 0, 0));
}

TEST(Surface, ClsBringsBackThePictureAndResetsThePrintPosition) {
    Surface surface;
    surface.resize(60, 50);
    surface.SetBackColor(Qt::blue);
    surface.SetPicture(Checkerboard({40, 30}));
    const QImage clean = surface.hDC()->copy();
    EXPECT_EQ(clean.pixel(50, 40), QColor(Qt::blue).rgb()); // outside the picture: back colour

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
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            green += surface.hDC()->pixel(x, y) == qRgb(0, 255, 0);
    EXPECT_GT(green, 50);
}

TEST(BitBlt, RasterOperationsCombineAsAndOrAndCopy) {
    struct Case {
        RasterOperation op;
        QRgb dest, src, expected;
    };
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
        EXPECT_EQ(dest.pixel(2, 3), c.expected) << c.op;
        EXPECT_EQ(dest.pixel(5, 6), c.expected) << c.op;
        EXPECT_EQ(dest.pixel(1, 3), c.dest) << "outside the rectangle, op " << c.op;
        EXPECT_EQ(dest.pixel(6, 6), c.dest) << "outside the rectangle, op " << c.op;
    }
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

    BitBlt(&back, 0, 0, 6, 1, &mask, 0, 0, SRCAND);
    BitBlt(&back, 0, 0, 6, 1, &sprite, 0, 0, SRCPAINT);
    EXPECT_EQ(back.pixel(2, 0), qRgb(200, 201, 202));
    EXPECT_EQ(back.pixel(1, 0), qRgb(90, 60, 30));
    EXPECT_EQ(back.pixel(3, 0), qRgb(90, 60, 30));
}

TEST(BitBlt, MissingImageFails) {
    QImage dest(4, 4, QImage::Format_RGB32);
    EXPECT_FALSE(BitBlt(&dest, 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
    QImage empty;
    EXPECT_FALSE(BitBlt(&dest, 0, 0, 4, 4, &empty, 0, 0, SRCCOPY));
}
