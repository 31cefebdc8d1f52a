/*
 * Works out the figures once, in the constructor, which returns as soon as the onsets no longer
 * suffice; figures not reached keep their initial NaN. One onset gives the first time alone, two
 * add mean, shortest and longest, three the deviation.
 */
#include "IntervalStats.h"

#include <algorithm>
#include <cmath>
#include <limits>

IntervalStats::IntervalStats(const std::vector<double>& onsetsMs)
    : count_(onsetsMs.size()), first_(std::numeric_limits<double>::quiet_NaN()), mean_(first_),
      stdDev_(first_), min_(first_), max_(first_) {
    if (onsetsMs.empty()) {
        return;
    }
    first_ = onsetsMs.front();
    std::vector<double> intervals;
    for (std::size_t i = 1; i < onsetsMs.size(); ++i) {
        intervals.push_back(onsetsMs[i] - onsetsMs[i - 1]);
    }
    if (intervals.empty()) {
        return;
    }
    double sum = 0.0;
    for (const double interval : intervals) {
        sum += interval;
    }
    mean_ = sum / static_cast<double>(intervals.size());
    min_ = *std::min_element(intervals.begin(), intervals.end());
    max_ = *std::max_element(intervals.begin(), intervals.end());
    if (intervals.size() < 2) {
        return;
    }
    double squares = 0.0;
    for (const double interval : intervals) {
        squares += (interval - mean_) * (interval - mean_);
    }
    // Onsets 0, 500 and 1010 give intervals 500 and 510, mean 505, squares 50, and sqrt(50 / 1),
    // about 7.07.
    stdDev_ = std::sqrt(squares / static_cast<double>(intervals.size() - 1));
}
