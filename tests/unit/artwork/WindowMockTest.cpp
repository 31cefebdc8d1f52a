/*
 * Checks that the Artwork pictures fit together when drawn as the windows draw them. The tests
 * take pictures at a given ratio, draw them through WindowMock in logical pixels, and use
 * DeviceLayer::Rect to find the device pixels to compare. The swing depends on black ground,
 * because XOR there leaves the line's own grey. The last test writes sheets to dataDir() and
 * checks only that they were saved; judging them is left to the eye.
 */
#include "WindowMock.h"

#include "Artwork.h"
#include "DeviceLayer.h"

#include <QDir>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// qRgb sets alpha to 255, so a pixel equals this only when it is opaque as well as black.
const QRgb black = qRgb(0, 0, 0);
const QPoint platePlace(108, 342);
const qreal drawnRatios[] = {1.0, 1.5, 2.0};

struct Background {
    std::string name;
    QImage picture;
    QImage plate;
};

std::vector<Background> backgrounds(qreal ratio) {
    return {{"extended", Artwork::MetronomeFrame().At(ratio), Artwork::PivotPlate().At(ratio)},
            {"plain", Artwork::PlainBody().At(ratio), Artwork::PlainPivotPlate().At(ratio)}};
}

QString dataDir() {
    const QString dir = qEnvironmentVariable("TEST_DATA_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    return dir;
}

// Mean difference between the pixels along the inside of a square and those just outside it.
double seam(const QImage& picture, const QRect& square) {
    // Three channel differences are summed per pair, so the result runs from 0 to 765. The square
    // must not be empty and must lie at least one pixel inside the picture, because the pixel
    // beyond each edge is read too.
    double sum = 0.0;
    int count = 0;
    const auto differ = [&](QPoint inside, QPoint outside) {
        const QRgb a = picture.pixel(inside);
        const QRgb b = picture.pixel(outside);
        sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        ++count;
    };
    // Corner pixels take part in both loops: a 20 x 20 square gives 80 pairs.
    for (int x = square.left(); x <= square.right(); ++x) {
        differ({x, square.top()}, {x, square.top() - 1});
        differ({x, square.bottom()}, {x, square.bottom() + 1});
    }
    for (int y = square.top(); y <= square.bottom(); ++y) {
        differ({square.left(), y}, {square.left() - 1, y});
        differ({square.right(), y}, {square.right() + 1, y});
    }
    return sum / count;
}

void drawControl(QPainter& painter, const QRect& rect, const QString& text, const QColor& colour) {
    painter.fillRect(rect, Qt::black);
    painter.setPen(QColor(128, 128, 128));
    // drawRect paints one pixel beyond the given width and height. Shrinking keeps the border on
    // the filled area: 85 wide from x 215 ends at x 299.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignCenter, text);
}

// The plain window's controls as placeholders, to judge how they sit on the body.
void drawPlainControls(QPainter& painter) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPixelSize(12);
    painter.setFont(font);
    drawControl(painter, QRect(215, 7, 85, 23), QStringLiteral("Klack"), QColor(192, 255, 192));
    painter.fillRect(QRect(250, 42, 13, 14), Qt::white);
    font.setPixelSize(24);
    painter.setFont(font);
    drawControl(painter, QRect(132, 368, 47, 32), QStringLiteral("120"), QColor(0, 255, 0));
    font.setBold(false);
    font.setPixelSize(19);
    painter.setFont(font);
    drawControl(painter, QRect(68, 439, 77, 26), QStringLiteral("START"), QColor(255, 255, 0));
    drawControl(painter, QRect(168, 439, 77, 26), QStringLiteral("TAP"), QColor(0, 255, 255));
    font.setBold(true);
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 64));
    painter.drawText(QRect(182, 421, 49, 17), Qt::AlignCenter, QStringLiteral("118"));
    painter.drawText(QRect(230, 420, 13, 17), Qt::AlignLeft, QStringLiteral(">"));
}

} // namespace

TEST(WindowMock, WeightAndLineRestOnBlack) {
    for (const qreal ratio : drawnRatios) {
        for (const Background& b : backgrounds(ratio)) {
            // Every place the weight can rest (top 24 to 300) and the resting line are black.
            for (const QRect logical : {QRect(138, 24, 32, 308), QRect(152, 17, 5, 325)}) {
                // The weight's strip ends at 300 + 32 = 332, the line's at 17 + 325 = 342, where
                // the plate begins. right() and bottom() name the last pixel inside, hence <= in
                // the loops.
                const QRect area = DeviceLayer::Rect(logical, ratio);
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    for (int x = area.left(); x <= area.right(); ++x) {
                        ASSERT_EQ(black, b.picture.pixel(x, y))
                            << b.name << " at " << x << "," << y << " ratio " << ratio;
                    }
                }
            }
        }
    }
}

TEST(WindowMock, RestingWeightContinuesTheLine) {
    for (const qreal ratio : drawnRatios) {
        for (const Background& b : backgrounds(ratio)) {
            for (const int top : {24, 131, 200, 300}) {
                SCOPED_TRACE(b.name + " top " + std::to_string(top) + " ratio " + std::to_string(ratio));
                WindowMock line(b.picture);
                // y 20 is the pivot's 350 less the pendulum length 330, the point xorLineAt(0)
                // would reach.
                line.xorLine(WindowMock::pivot.x(), 20.0);
                WindowMock covered = line;
                covered.cover({138, top}, Artwork::Weight().At(ratio));
                // Above and below the block the weight's picture shows the rod: exactly the line.
                for (const QRect logical : {QRect(130, top, 48, 3), QRect(130, top + 29, 48, 3)}) {
                    // For top 131 the strips are rows 131 to 133 and 160 to 162, the first and
                    // last three of the 32-row square, and they start 8 pixels left of the weight.
                    const QRect area = DeviceLayer::Rect(logical, ratio);
                    EXPECT_EQ(covered.image().copy(area), line.image().copy(area));
                }
                // Without this check a picture that drew nothing would pass the two comparisons
                // above.
                const QRect middle = DeviceLayer::Rect(QRect(138, top + 16, 32, 1), ratio);
                EXPECT_NE(covered.image().copy(middle), line.image().copy(middle)) << "the weight is there";
            }
        }
    }
}

TEST(WindowMock, SwingingWeightLeavesTheBackgroundAlone) {
    for (const qreal ratio : drawnRatios) {
        const QImage sprite = Artwork::SwingWeight().At(ratio);
        const QImage mask = Artwork::SwingWeightMask().At(ratio);
        for (const Background& b : backgrounds(ratio)) {
            for (const double position : {-1.0, -0.4, 0.0, 0.7, 1.0}) {
                for (const int top : {24, 131, 300}) {
                    SCOPED_TRACE(b.name + " position " + std::to_string(position) + " top " +
                                 std::to_string(top) + " ratio " + std::to_string(ratio));
                    const QPoint place = WindowMock::weightPlace(position, top);
                    const WindowMock before(b.picture);
                    WindowMock after(b.picture);
                    after.putWeight(place, sprite, mask);
                    QImage expected = before.image().copy();
                    // The widest swing, position 1 with top 24, puts the square at about x 272 to
                    // 304 of 308, so setPixel needs no bounds test here.
                    const QRect square = DeviceLayer::Rect(QRect(place, QSize(32, 32)), ratio);
                    for (int y = 0; y < mask.height(); ++y) {
                        for (int x = 0; x < mask.width(); ++x) {
                            // Elsewhere the background must come through unchanged. Anything less
                            // than white in the mask could darken it through AND, and anything but
                            // black in the sprite could brighten it through OR.
                            if (mask.pixel(x, y) == black)
                                expected.setPixel(square.topLeft() + QPoint(x, y), sprite.pixel(x, y));
                        }
                    }
                    EXPECT_EQ(after.image(), expected);
                }
            }
        }
    }
}

TEST(WindowMock, LineAndWeightSwingOnBlackAtEveryWeightHeight) {
    const QRgb mark = qRgb(255, 255, 255);
    for (const qreal ratio : drawnRatios) {
        const QImage mask = Artwork::SwingWeightMask().At(ratio);
        // Where the line and the weight's visible part can be, over the whole swing and every top
        // the weight can be set to; the pivot plate covers the bottom.
        QImage reach = DeviceLayer::Make({308, 508}, ratio);
        // Steps of 1/40 move the line's free end by about 143.2 / 40 = 3.6 pixels sideways, less
        // than its width of 5, so neighbouring lines overlap and leave no gaps in reach.
        for (int step = -40; step <= 40; ++step) {
            const double position = step / 40.0;
            // Any pixel that is not black here belongs to the line. A fresh area for each step
            // keeps crossing lines from cancelling each other out under XOR.
            WindowMock line(DeviceLayer::Make({308, 508}, ratio));
            line.xorLineAt(position);
            for (int y = 0; y < reach.height(); ++y) {
                for (int x = 0; x < reach.width(); ++x) {
                    if (line.image().pixel(x, y) != black)
                        reach.setPixel(x, y, mark);
                }
            }
            for (int top = 24; top <= 300; top += 4) {
                const QRect square =
                    DeviceLayer::Rect(QRect(WindowMock::weightPlace(position, top), QSize(32, 32)), ratio);
                for (int y = 0; y < mask.height(); ++y) {
                    for (int x = 0; x < mask.width(); ++x) {
                        const QPoint at = square.topLeft() + QPoint(x, y);
                        // White mask pixels leave the background as it is, so only the black ones
                        // count as reached.
                        if (mask.pixel(x, y) == black && reach.rect().contains(at))
                            reach.setPixel(at, mark);
                    }
                }
            }
        }
        const int plateTop = DeviceLayer::Rect(QRect(platePlace, QSize(84, 22)), ratio).top();
        for (const Background& b : backgrounds(ratio)) {
            int touched = 0;
            for (int y = 0; y < plateTop; ++y) {
                for (int x = 0; x < reach.width(); ++x) {
                    // The count rises only for marked pixels off the black; the first five are
                    // reported one by one, the total below.
                    if (reach.pixel(x, y) == mark && b.picture.pixel(x, y) != black && ++touched <= 5)
                        ADD_FAILURE() << b.name << " ratio " << ratio << ": the swing reaches " << x << ","
                                      << y << " off the black";
                }
            }
            EXPECT_EQ(touched, 0) << b.name << " ratio " << ratio << ": pixels of the swing off the black";
        }
    }
}

TEST(WindowMock, EitherLampFitsEitherPlace) {
    const QRect left(92, 375, 20, 20);
    const QRect right(200, 375, 20, 20);
    for (const qreal ratio : drawnRatios) {
        SCOPED_TRACE(ratio);
        const QImage body = Artwork::PlainBody().At(ratio);
        const QRect leftArea = DeviceLayer::Rect(left, ratio);
        const QRect rightArea = DeviceLayer::Rect(right, ratio);
        // The lamps must match the body pixel for pixel, which also ties their size to these 20 x
        // 20 places.
        EXPECT_EQ(body.copy(leftArea), Artwork::Lamp(false).At(ratio));
        EXPECT_EQ(body.copy(rightArea), Artwork::Lamp(true).At(ratio));

        WindowMock swapped(body);
        swapped.cover(left.topLeft(), Artwork::Lamp(true).At(ratio));
        swapped.cover(right.topLeft(), Artwork::Lamp(false).At(ratio));
        // The swapped lamps join the panel as smoothly as the lamps drawn in place.
        const WindowMock inPlace(body);
        // The lamp drawn in place sets the measure, since its own edge may already differ from the
        // panel. The swapped one may exceed it by 1 on seam's scale of 0 to 765.
        EXPECT_LE(seam(swapped.image(), leftArea), seam(inPlace.image(), leftArea) + 1.0);
        EXPECT_LE(seam(swapped.image(), rightArea), seam(inPlace.image(), rightArea) + 1.0);
    }
}

// Writes pictures to look at: the two windows at rest and in swing at 1x and 2x, and every picture
// enlarged.
TEST(WindowMock, WritesMocksAndContactSheet) {
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage sprite = Artwork::SwingWeight().At(ratio);
        const QImage mask = Artwork::SwingWeightMask().At(ratio);
        for (const Background& b : backgrounds(ratio)) {
            const bool plain = b.name == "plain";
            // Four windows of 308 with a gap of 10 each: frame i starts at i * 318, the last at
            // 954.
            QImage sheet = DeviceLayer::Make({4 * 318, 508}, ratio);
            sheet.fill(QColor(64, 64, 64));
            QPainter painter(&sheet);
            const struct {
                double position;
                int top;
            } frames[] = {{0.0, 131}, {-1.0, 131}, {0.55, 24}, {1.0, 280}};
            for (int i = 0; i < 4; ++i) {
                WindowMock window(b.picture);
                if (i == 0) {
                    window.xorLine(WindowMock::pivot.x(), 20.0);
                    window.cover({138, frames[i].top}, Artwork::Weight().At(ratio));
                } else {
                    // Line first, weight second: XOR drawn later would alter the weight's pixels.
                    // Passing the same position to both keeps the weight on the line.
                    window.xorLineAt(frames[i].position);
                    window.putWeight(WindowMock::weightPlace(frames[i].position, frames[i].top), sprite,
                                     mask);
                }
                // The plate follows the line and the weight so that it hides the line's end at the
                // pivot.
                window.cover(platePlace, b.plate);
                if (plain) {
                    // Even frames have the lamps as the body has them, odd frames have them
                    // swapped.
                    window.cover({92, 375}, Artwork::Lamp(i % 2 == 1).At(ratio));
                    window.cover({200, 375}, Artwork::Lamp(i % 2 == 0).At(ratio));
                }
                painter.drawImage(i * 318, 0, window.image());
                if (plain) {
                    // The controls are drawn in window coordinates. Without restore the shifts
                    // would add up, frame 2 landing at 318 + 636 = 954 instead of 636, and the
                    // changed font and pen would stay.
                    painter.save();
                    painter.translate(i * 318, 0);
                    drawPlainControls(painter);
                    painter.restore();
                }
            }
            painter.end();
            const QString name =
                QStringLiteral("mock-%1%2.png")
                    .arg(QString::fromStdString(b.name), ratio == 1.0 ? QString() : QStringLiteral("@2x"));
            EXPECT_TRUE(sheet.save(QDir(dataDir()).filePath(name)));
        }
    }

    QImage contact(1000, 1200, QImage::Format_RGB32);
    contact.fill(QColor(64, 64, 64));
    QPainter painter(&contact);
    painter.drawImage(QRect(0, 0, 308, 506), Artwork::MetronomeFrame().At(1.0));
    painter.drawImage(QRect(318, 0, 308, 506), Artwork::PlainBody().At(1.0));
    // Drawing into a QRect scales the picture to it. These targets are four times the logical
    // size: a lamp of 20 becomes 80, a plate of 84 x 22 becomes 336 x 88.
    painter.drawImage(QRect(636, 0, 128, 128), Artwork::Weight().At(2.0));
    painter.drawImage(QRect(772, 0, 128, 128), Artwork::SwingWeight().At(2.0));
    painter.drawImage(QRect(636, 136, 128, 128), Artwork::SwingWeightMask().At(2.0));
    painter.drawImage(QRect(772, 136, 80, 80), Artwork::Lamp(false).At(2.0));
    painter.drawImage(QRect(860, 136, 80, 80), Artwork::Lamp(true).At(2.0));
    painter.drawImage(QRect(636, 272, 336, 88), Artwork::PivotPlate().At(2.0));
    painter.drawImage(QRect(636, 368, 336, 88), Artwork::PlainPivotPlate().At(2.0));
    painter.drawImage(QRect(0, 516, 480, 120), Artwork::Logo().At(2.0));
    for (int n = 1; n <= 8; ++n) {
        painter.drawImage(QRect(490 + (n - 1) * 62, 516, 46, 60), Artwork::BeatTile(n, true).At(2.0));
        painter.drawImage(QRect(490 + (n - 1) * 62, 584, 46, 60), Artwork::BeatTile(n, false).At(2.0));
    }
    int x = 0;
    // The icons start at x 0, 266, 404, 478, 536 and 578. The second row at y 924 clears the
    // tallest icon of the first, which ends at 916.
    for (const int size : {256, 128, 64, 48, 32, 16}) {
        painter.drawImage(x, 660, Artwork::ProgramIcon(size));
        painter.drawImage(x, 660 + 264, Artwork::PlainProgramIcon(size));
        x += size + 10;
    }
    painter.end();
    EXPECT_TRUE(contact.save(QDir(dataDir()).filePath(QStringLiteral("contact-sheet.png"))));
}
