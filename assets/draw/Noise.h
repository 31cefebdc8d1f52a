#pragma once

#include <cstdint>

// Smooth value noise for wood grain and brushed metal. The same seed always gives the same
// numbers, so the pictures come out identical on every run.
class Noise {
public:
    explicit Noise(std::uint32_t seed);

    // A repeatable value in [0, 1] for one lattice point.
    double hash(int ix, int iy) const;

    // Smooth noise in [0, 1], one lattice cell per unit. With periodX > 0 the noise repeats
    // every periodX units along x.
    double smooth(double x, double y, int periodX = 0) const;

    // Octaves of smooth noise, each twice as fine and half as strong; result in [0, 1].
    double fractal(double x, double y, int octaves, int periodX = 0) const;

private:
    std::uint32_t seed_;
};
