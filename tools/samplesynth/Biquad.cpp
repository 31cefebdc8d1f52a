/*
 * Turns a corner or centre frequency and a Q into the five coefficients of a second-order filter
 * and runs samples through it. The coefficients stay fixed, while the last two inputs and outputs
 * are carried from call to call. Each signal therefore needs its own object, fed in order and
 * without gaps.
 */
#include "Biquad.h"

#include <cmath>
#include <numbers>

namespace {
struct Angle {
    double cosine;
    double alpha;
};

Angle AngleOf(double rate, double frequency, double q) {
    const double w = 2.0 * std::numbers::pi * frequency / rate;
    return {std::cos(w), std::sin(w) / (2.0 * q)};
}
} // namespace

// Dividing by `a0` here spares Process a division per sample.
Biquad::Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
    : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0) {}

Biquad Biquad::LowPass(double rate, double frequency, double q) {
    const Angle a = AngleOf(rate, frequency, q);
    return Biquad((1.0 - a.cosine) / 2.0, 1.0 - a.cosine, (1.0 - a.cosine) / 2.0, 1.0 + a.alpha,
                  -2.0 * a.cosine, 1.0 - a.alpha);
}

Biquad Biquad::HighPass(double rate, double frequency, double q) {
    const Angle a = AngleOf(rate, frequency, q);
    return Biquad((1.0 + a.cosine) / 2.0, -(1.0 + a.cosine), (1.0 + a.cosine) / 2.0, 1.0 + a.alpha,
                  -2.0 * a.cosine, 1.0 - a.alpha);
}

Biquad Biquad::BandPass(double rate, double frequency, double q) {
    const Angle a = AngleOf(rate, frequency, q);
    return Biquad(a.alpha, 0.0, -a.alpha, 1.0 + a.alpha, -2.0 * a.cosine, 1.0 - a.alpha);
}

float Biquad::Process(float input) {
    const double output = b0_ * input + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older values must move first, otherwise both places would hold the newest one.
    x2_ = x1_;
    x1_ = input;
    y2_ = y1_;
    y1_ = output;
    return static_cast<float>(output);
}
