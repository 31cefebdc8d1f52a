/*
 * Checks the interval figures against hand-computed values from a table of onset series, down to
 * one onset and none, where figures without enough data must be nan.
 */
#include "IntervalStats.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

TEST(IntervalStats, FiguresOfOnsetSeries) {
    struct Case {
        std::vector<double> onsets;
        double first, mean, stdDev, min, max;
    };
    const double nan = std::nan("");
    // In the second row the intervals are 490 and 510 around a mean of 500. The squares add up to
    // 200 and are divided by 2 - 1, hence the root of 200.
    const Case cases[] = {
        {{10.0, 510.0, 1010.0, 1510.0}, 10.0, 500.0, 0.0, 500.0, 500.0},
        {{0.0, 490.0, 1000.0}, 0.0, 500.0, std::sqrt(200.0), 490.0, 510.0},
        {{3.0, 103.0, 303.0, 403.0}, 3.0, 400.0 / 3.0, std::sqrt(10000.0 / 3.0), 100.0, 200.0},
        {{5.0, 25.0}, 5.0, 20.0, nan, 20.0, 20.0},
        {{7.0}, 7.0, nan, nan, nan, nan},
        {{}, nan, nan, nan, nan, nan},
    };
    // nan does not equal even itself, so it needs its own test.
    const auto same = [](double expected, double actual) {
        return std::isnan(expected) ? std::isnan(actual) : std::fabs(expected - actual) < 1e-9;
    };
    for (const Case& c : cases) {
        const IntervalStats stats(c.onsets);
        SCOPED_TRACE(::testing::Message() << c.onsets.size() << " onsets");
        EXPECT_EQ(stats.Count(), c.onsets.size());
        EXPECT_PRED2(same, c.first, stats.First());
        EXPECT_PRED2(same, c.mean, stats.Mean());
        EXPECT_PRED2(same, c.stdDev, stats.StdDev());
        EXPECT_PRED2(same, c.min, stats.Min());
        EXPECT_PRED2(same, c.max, stats.Max());
    }
}
