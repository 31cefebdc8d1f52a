#include "WindowMock.h"

#include "Artwork.h"

#include <QDir>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

const QRgb black = qRgb(0, 0, 0);
const QRgb rodGrey = qRgb(120, 120, 120);
const QPoint platePlace(108, 342);

struct Background {
    std::string name;
    QImage picture;
    QImage plate;
};

std::vector<Background> backgrounds() {
    return {{"extended", Artwork::MetronomeFrame(), Artwork::PivotPlate()},
            {"plain", Artwork::PlainBody(), Artwork::PlainPivotPlate()}};
}

QString dataDir() {
    const QString dir = qEnvironmentVariable("TEST_DATA_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    return dir;
}

// Mean difference between the pixels along the inside of a square and those just outside it.
double seam(const QImage& picture, const QRect& square) {
    double sum = 0.0;
    int count = 0;
    const auto differ = [&](QPoint inside, QPoint outside) {
        const QRgb a = picture.pixel(inside);
        const QRgb b = picture.pixel(outside);
        sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        ++count;
    };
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
    for (const Background& b : backgrounds()) {
        // Every place the weight can rest (top 24 to 300) and the resting line are black.
        for (int y = 17; y < 342; ++y) {
            for (int x = 138; x < 170; ++x) {
                const bool inLine = x >= 152 && x <= 156;
                const bool inWeight = y >= 24 && y < 332;
                if (inWeight || inLine) {
                    ASSERT_EQ(black, b.picture.pixel(x, y)) << b.name << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(WindowMock, RestingWeightContinuesTheLine) {
    for (const Background& b : backgrounds()) {
        for (const int top : {24, 131, 200, 300}) {
            SCOPED_TRACE(b.name + " top " + std::to_string(top));
            WindowMock window(b.picture);
            window.xorLine(WindowMock::pivot.x(), 20.0);
            window.cover({138, top}, Artwork::Weight());
            window.cover(platePlace, b.plate);
            const QImage& image = window.image();
            for (const int y : {top - 2, top - 1, top, top + 1, top + 30, top + 31, top + 32, top + 33}) {
                if (y >= platePlace.y()) {
                    continue;
                }
                for (int x = 150; x <= 158; ++x) {
                    EXPECT_EQ(x >= 152 && x <= 156 ? rodGrey : black, image.pixel(x, y)) << x << "," << y;
                }
            }
        }
    }
}

TEST(WindowMock, SwingingWeightLeavesTheBackgroundAlone) {
    const QImage sprite = Artwork::SwingWeight();
    const QImage mask = Artwork::SwingWeightMask();
    for (const Background& b : backgrounds()) {
        for (const double position : {-1.0, -0.4, 0.0, 0.7, 1.0}) {
            for (const int top : {24, 131, 300}) {
                const QPoint place = WindowMock::weightPlace(position, top);
                WindowMock before(b.picture);
                WindowMock after(b.picture);
                after.putWeight(place, sprite, mask);
                for (int y = 0; y < 508; ++y) {
                    for (int x = 0; x < 308; ++x) {
                        const QPoint inWeight = QPoint(x, y) - place;
                        const bool covered =
                            QRect(0, 0, 32, 32).contains(inWeight) && mask.pixel(inWeight) == black;
                        const QRgb expected = covered ? sprite.pixel(inWeight) : before.image().pixel(x, y);
                        ASSERT_EQ(expected, after.image().pixel(x, y))
                            << b.name << " position " << position << " top " << top << " at " << x << ","
                            << y;
                    }
                }
            }
        }
    }
}

TEST(WindowMock, LineAndWeightSwingOnBlackAtEveryWeightHeight) {
    const QImage mask = Artwork::SwingWeightMask();
    for (const Background& b : backgrounds()) {
        // Where the line and the weight's visible part can be, over the whole swing and every
        // top the weight can be set to; the pivot plate covers the bottom.
        QImage reach(308, 508, QImage::Format_RGB32);
        reach.fill(Qt::black);
        for (int step = -40; step <= 40; ++step) {
            const double position = step / 40.0;
            WindowMock line(reach);
            line.xorLineAt(position);
            QPainter painter(&reach);
            painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
            painter.drawImage(0, 0, line.image());
            for (int top = 24; top <= 300; top += 4) {
                const QPoint place = WindowMock::weightPlace(position, top);
                for (int y = 0; y < 32; ++y) {
                    for (int x = 0; x < 32; ++x) {
                        if (mask.pixel(x, y) == black && reach.rect().contains(place + QPoint(x, y)))
                            reach.setPixel(place + QPoint(x, y), qRgb(255, 255, 255));
                    }
                }
            }
        }
        int touched = 0;
        for (int y = 0; y < platePlace.y(); ++y) {
            for (int x = 0; x < 308; ++x) {
                if (reach.pixel(x, y) != black && b.picture.pixel(x, y) != black && ++touched <= 5)
                    ADD_FAILURE() << b.name << ": the swing reaches " << x << "," << y << " off the black";
            }
        }
        EXPECT_EQ(touched, 0) << b.name << ": pixels of the swing off the black";
    }
}

TEST(WindowMock, EitherLampFitsEitherPlace) {
    const QRect left(92, 375, 20, 20);
    const QRect right(200, 375, 20, 20);
    const QImage body = Artwork::PlainBody();
    EXPECT_EQ(body.copy(left), Artwork::Lamp(false));
    EXPECT_EQ(body.copy(right), Artwork::Lamp(true));

    WindowMock swapped(body);
    swapped.cover(left.topLeft(), Artwork::Lamp(true));
    swapped.cover(right.topLeft(), Artwork::Lamp(false));
    // The swapped lamps join the panel as smoothly as the lamps drawn in place.
    EXPECT_LE(seam(swapped.image(), left), seam(body, left) + 1.0);
    EXPECT_LE(seam(swapped.image(), right), seam(body, right) + 1.0);
}

// Writes pictures to look at: the two windows at rest and in swing, and every picture enlarged.
TEST(WindowMock, WritesMocksAndContactSheet) {
    const QImage sprite = Artwork::SwingWeight();
    const QImage mask = Artwork::SwingWeightMask();
    for (const Background& b : backgrounds()) {
        const bool plain = b.name == "plain";
        QImage sheet(4 * 318, 508, QImage::Format_RGB32);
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
                window.cover({138, frames[i].top}, Artwork::Weight());
            } else {
                window.xorLineAt(frames[i].position);
                window.putWeight(WindowMock::weightPlace(frames[i].position, frames[i].top), sprite, mask);
            }
            window.cover(platePlace, b.plate);
            if (plain) {
                window.cover({92, 375}, Artwork::Lamp(i % 2 == 1));
                window.cover({200, 375}, Artwork::Lamp(i % 2 == 0));
            }
            painter.drawImage(i * 318, 0, window.image());
            if (plain) {
                painter.save();
                painter.translate(i * 318, 0);
                drawPlainControls(painter);
                painter.restore();
            }
        }
        painter.end();
        EXPECT_TRUE(sheet.save(
            QDir(dataDir()).filePath(QStringLiteral("mock-%1.png").arg(QString::fromStdString(b.name)))));
    }

    QImage contact(1000, 1200, QImage::Format_RGB32);
    contact.fill(QColor(64, 64, 64));
    QPainter painter(&contact);
    painter.drawImage(QRect(0, 0, 308, 506), Artwork::MetronomeFrame());
    painter.drawImage(QRect(318, 0, 308, 506), Artwork::PlainBody());
    painter.drawImage(QRect(636, 0, 128, 128), Artwork::Weight());
    painter.drawImage(QRect(772, 0, 128, 128), Artwork::SwingWeight());
    painter.drawImage(QRect(636, 136, 128, 128), Artwork::SwingWeightMask());
    painter.drawImage(QRect(772, 136, 80, 80), Artwork::Lamp(false));
    painter.drawImage(QRect(860, 136, 80, 80), Artwork::Lamp(true));
    painter.drawImage(QRect(636, 272, 336, 88), Artwork::PivotPlate());
    painter.drawImage(QRect(636, 368, 336, 88), Artwork::PlainPivotPlate());
    painter.drawImage(QRect(0, 516, 480, 120), Artwork::Logo());
    for (int n = 1; n <= 8; ++n) {
        painter.drawImage(QRect(490 + (n - 1) * 62, 516, 46, 60), Artwork::BeatTile(n, true));
        painter.drawImage(QRect(490 + (n - 1) * 62, 584, 46, 60), Artwork::BeatTile(n, false));
    }
    int x = 0;
    for (const int size : {256, 128, 64, 48, 32, 16}) {
        painter.drawImage(x, 660, Artwork::ProgramIcon(size));
        painter.drawImage(x, 660 + 264, Artwork::PlainProgramIcon(size));
        x += size + 10;
    }
    painter.end();
    EXPECT_TRUE(contact.save(QDir(dataDir()).filePath(QStringLiteral("contact-sheet.png"))));
}
