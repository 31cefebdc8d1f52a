#pragma once

// A second-order filter section (the audio cookbook's low-pass, high-pass and band-pass),
// processing one sample at a time.
class Biquad {
public:
    static Biquad LowPass(double rate, double frequency, double q);
    static Biquad HighPass(double rate, double frequency, double q);
    // Band-pass with a peak gain of 1 at the centre frequency.
    static Biquad BandPass(double rate, double frequency, double q);

    float Process(float input);

private:
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2);

    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};
