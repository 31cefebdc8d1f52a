/*
 * Computes a plank pixel by pixel from four noise fields. Two slow fields bend the growth rings, a
 * stretched one draws fibres and a fine one sets pores; their sum becomes one shade that picks a
 * colour between the tone's light, mid and dark. Noise cells are first fitted to the requested
 * period, so that the pattern can close on itself along x.
 */
#include "WoodGrain.h"

#include "DeviceLayer.h"
#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace {

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

int channel(int a, int b, double t) {
    return static_cast<int>(std::lround(a + (b - a) * t));
}

QRgb blend(const QColor& a, const QColor& b, double t) {
    return qRgb(channel(a.red(), b.red(), t), channel(a.green(), b.green(), t),
                channel(a.blue(), b.blue(), t));
}

// A noise cell length close to the wanted one that fits a whole number of times into the period.
double cellLength(double wanted, int periodX) {
    if (periodX <= 0) {
        return wanted;
    }
    // At least one cell must fit. A wanted 150 in a period of 400 gives 3 cells of 133.3; in a
    // period of 50 it gives one cell of 50.
    const double count = std::max(1.0, std::round(periodX / wanted));
    return periodX / count;
}

// Noise counts its period in cells, not pixels. Rounding recovers the whole number even if the
// division lands just below it; 0 means no repeat.
int cellPeriod(double cell, int periodX) {
    return periodX <= 0 ? 0 : static_cast<int>(std::lround(periodX / cell));
}

} // namespace

WoodGrain::Tone WoodGrain::mahogany() {
    return {QColor(184, 92, 46), QColor(132, 58, 26), QColor(70, 26, 10)};
}

WoodGrain::Tone WoodGrain::cherry() {
    return {QColor(206, 124, 66), QColor(164, 88, 42), QColor(100, 48, 20)};
}

WoodGrain::Tone WoodGrain::walnut() {
    return {QColor(158, 110, 70), QColor(112, 72, 42), QColor(60, 36, 20)};
}

WoodGrain::Tone WoodGrain::maple() {
    return {QColor(240, 214, 164), QColor(224, 188, 128), QColor(190, 142, 84)};
}

QImage WoodGrain::plank(QSize size, const Tone& tone, std::uint32_t seed, double ringSpacing, double waviness,
                        int periodX, qreal ratio) {
    // Separate seeds keep the four fields from following the same pattern.
    const Noise warp(seed);
    const Noise bend(seed + 101);
    const Noise fibre(seed + 202);
    const Noise pores(seed + 303);

    const double warpCell = cellLength(150.0, periodX);
    const double bendCell = cellLength(320.0, periodX);
    const double fibreCell = cellLength(40.0, periodX);
    const double poreCell = cellLength(6.0, periodX);

    QImage image = DeviceLayer::Make(size, ratio);
    for (int row = 0; row < image.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        // Noise is sampled at logical positions, so a higher ratio takes more samples of the same
        // grain.
        const double y = row / ratio;
        for (int column = 0; column < image.width(); ++column) {
            const double x = column / ratio;
            const double w = warp.fractal(x / warpCell, y / 36.0, 4, cellPeriod(warpCell, periodX)) - 0.5;
            const double b = bend.fractal(x / bendCell, y / 260.0, 2, cellPeriod(bendCell, periodX)) - 0.5;
            // Both noises lie within 0.5 of zero, so at waviness 1 a ring shifts by at most 11 +
            // 35 = 46 pixels.
            const double t = (y + waviness * (22.0 * w + 70.0 * b)) / ringSpacing;
            // Subtracting the floor keeps the ring position in [0, 1) for negative t too: -0.25
            // gives 0.75.
            const double ring = t - std::floor(t);
            // Early wood is pale; each ring darkens towards its late wood, then starts pale again.
            const double late = smoothstep(0.45, 0.93, ring) * (1.0 - smoothstep(0.93, 1.0, ring));
            const double streak =
                fibre.fractal(x / fibreCell, y / 1.2, 3, cellPeriod(fibreCell, periodX)) - 0.5;
            const double p = pores.smooth(x / poreCell, y / 0.9, cellPeriod(poreCell, periodX));
            // Only noise peaks become pores, rescaled to start from zero: 0.93 gives 0.5, which
            // adds 0.15 to the shade.
            const double pore = p > 0.86 ? (p - 0.86) / 0.14 : 0.0;
            const double shade =
                std::clamp(0.3 + 0.34 * late + 0.5 * streak + 0.3 * pore + 0.25 * b, 0.0, 1.0);
            // The two halves meet at the mid colour, so there is no jump at 0.5; a shade of 0.3
            // lies 0.6 of the way from light to mid.
            line[column] = shade < 0.5 ? blend(tone.light, tone.mid, shade * 2.0)
                                       : blend(tone.mid, tone.dark, (shade - 0.5) * 2.0);
        }
    }
    return image;
}
