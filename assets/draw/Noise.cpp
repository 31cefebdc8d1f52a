/*
 * Produces repeatable value noise: hash gives a grid point a number from 0 to 1, smooth blends the
 * four points around a position, and fractal sums finer and weaker layers of that. The seed set in
 * the constructor is the only state these methods read, so equal seeds and arguments give equal
 * results.
 */
#include "Noise.h"

#include <cmath>

namespace {

double fade(double t) {
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

int wrap(int i, int period) {
    if (period <= 0) {
        return i;
    }
    const int m = i % period;
    // The remainder of a negative number is not positive in C++: -1 with period 4 gives -1 and
    // becomes 3.
    return m < 0 ? m + period : m;
}

} // namespace

Noise::Noise(std::uint32_t seed) : seed_(seed) {}

double Noise::hash(int ix, int iy) const {
    std::uint32_t h = seed_ * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(ix) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(iy) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<double>(h) / 4294967295.0;
}

double Noise::smooth(double x, double y, int periodX) const {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const double tx = fade(x - fx);
    const double ty = fade(y - fy);
    const int x0 = wrap(ix, periodX);
    const int x1 = wrap(ix + 1, periodX);
    const double top = mix(hash(x0, iy), hash(x1, iy), tx);
    const double bottom = mix(hash(x0, iy + 1), hash(x1, iy + 1), tx);
    return mix(top, bottom, ty);
}

double Noise::fractal(double x, double y, int octaves, int periodX) const {
    double sum = 0.0;
    double weight = 0.0;
    double amplitude = 1.0;
    double frequency = 1.0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave is shifted along y so that the octaves do not line up at the origin.
        sum += amplitude *
               smooth(x * frequency, y * frequency + 31.7 * i, periodX * static_cast<int>(frequency));
        weight += amplitude;
        amplitude *= 0.5;
        frequency *= 2.0;
    }
    // Dividing by the summed amplitudes, 1.75 for three octaves, keeps the result between 0 and 1;
    // octaves must be at least 1.
    return sum / weight;
}
