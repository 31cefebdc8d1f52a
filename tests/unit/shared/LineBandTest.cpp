#include "MetronomeForm.h"
#include "Surface.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {
// The pendulum of both windows: pivot, length and widest swing.
const QPointF Pivot(154, 350);
constexpr double Length = 330;
const double Reach = std::sin(3.14159265358979 / 7) * Length;

QPointF End(double position) {
    const double x = position * Reach;
    return {Pivot.x() + x, Pivot.y() - std::sqrt(Length * Length - x * x)};
}

// Every pixel that erasing the line at `from` and drawing it at `to` changes, on a picture of
// the pendulum's size, lies in the band handed to the screen.
void ExpectBandHoldsTheChange(double from, double to) {
    Surface picture;
    picture.resize(308, 508);
    picture.SetDrawMode(Surface::DrawMode::XorPen);
    picture.SetDrawWidth(5);
    const QImage before = *picture.hDC();
    picture.Line(Pivot, End(from), QColor(120, 120, 120));
    picture.Line(Pivot, End(to), QColor(120, 120, 120));
    const QImage& after = *picture.hDC();
    const QRegion band = MetronomeForm::LineBand(Pivot, End(from), End(to));
    const qreal ratio = after.devicePixelRatio();
    int changed = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (after.pixel(x, y) == before.pixel(x, y))
                continue;
            ++changed;
            ASSERT_TRUE(band.contains(QPoint(static_cast<int>(x / ratio), static_cast<int>(y / ratio))))
                << "from " << from << " to " << to << ": pixel " << x << "," << y << " left out";
        }
    }
    EXPECT_GT(changed, 0);
}
} // namespace

TEST(LineBand, HoldsEveryPixelTheLineChanges) {
    // The ends and the middle of the swing, a frame's step at full speed, and a jump across.
    const std::pair<double, double> steps[] = {{0, 0.16},  {-1, -0.98}, {1, 0.99},
                                               {0.5, 0.6}, {-0.2, 0.2}, {-1, 1}};
    for (const auto& [from, to] : steps) {
        ExpectBandHoldsTheChange(from, to);
        ExpectBandHoldsTheChange(to, from);
    }
    std::mt19937 random(17);
    std::uniform_real_distribution<double> position(-1, 1);
    for (int i = 0; i < 40; ++i)
        ExpectBandHoldsTheChange(position(random), position(random));
}

TEST(LineBand, IsFewBoxesCloseToTheLines) {
    // A frame's step where the line slants: the boxes follow it rather than fill the space
    // between the pivot and the ends.
    const QPointF from = End(0.55);
    const QPointF to = End(0.65);
    const QRegion band = MetronomeForm::LineBand(Pivot, from, to);
    EXPECT_LE(band.rectCount(), 8);
    qint64 area = 0;
    for (const QRect& box : band)
        area += static_cast<qint64>(box.width()) * box.height();
    const QRect bounds = band.boundingRect();
    EXPECT_LT(static_cast<double>(area), 0.5 * bounds.width() * bounds.height());
}
