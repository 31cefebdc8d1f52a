#pragma once

#include <cstddef>
#include <vector>

// Figures of a series of onset times in milliseconds: how many, where the first lies, and the
// mean, sample standard deviation, shortest and longest of the intervals between neighbours.
// Figures that need more onsets than there are stay NaN.
class IntervalStats {
public:
    explicit IntervalStats(const std::vector<double>& onsetsMs);

    std::size_t Count() const { return count_; }
    double First() const { return first_; }
    double Mean() const { return mean_; }
    double StdDev() const { return stdDev_; }
    double Min() const { return min_; }
    double Max() const { return max_; }

private:
    std::size_t count_;
    double first_;
    double mean_;
    double stdDev_;
    double min_;
    double max_;
};
