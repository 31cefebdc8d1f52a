#include "SystemMove.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

struct ScreenPoint {
    QPointF logical;
    QPoint pixels;
};

// The three screens side by side at x 0, 1600 and 3200, of the ratios 1, 1.5 and 2: a point
// counts from the corner of the screen that holds it, at that screen's density.
TEST(ToScreenPixels, CountsAtTheDensityOfTheScreenThatHoldsThePoint) {
    ASSERT_EQ(QGuiApplication::screens().size(), 3);
    const ScreenPoint cases[] = {
        {{10.0, 20.0}, {10, 20}},     {{1599.0, 999.0}, {1599, 999}}, {{1600.0, 0.0}, {1600, 0}},
        {{1610.0, 20.0}, {1615, 30}}, {{1700.0, 500.0}, {1750, 750}}, {{1610.4, 20.4}, {1616, 31}},
        {{3200.0, 0.0}, {3200, 0}},   {{3210.0, 20.0}, {3220, 40}},   {{4799.0, 999.0}, {6398, 1998}},
    };
    for (const ScreenPoint& c : cases)
        EXPECT_EQ(ToScreenPixels(c.logical), c.pixels) << c.logical.x() << "," << c.logical.y();
}

// Beside every screen the point counts at the primary screen's density, 1 here.
TEST(ToScreenPixels, APointOnNoScreenCountsAtThePrimaryDensity) {
    ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);
    EXPECT_EQ(ToScreenPixels(QPointF(-50.0, 300.0)), QPoint(-50, 300));
    EXPECT_EQ(ToScreenPixels(QPointF(5000.0, 1200.0)), QPoint(5000, 1200));
}

} // namespace
