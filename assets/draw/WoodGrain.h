#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <cstdint>

// Procedural wood: growth rings that wander, fine fibres and pores, all running along x.
class WoodGrain {
public:
    // Colours of one kind of wood, from the pale early wood to the dark late wood.
    struct Tone {
        QColor light;
        QColor mid;
        QColor dark;
    };

    static Tone mahogany();
    static Tone cherry();
    static Tone walnut();
    static Tone maple();

    // A plank of the given logical size whose grain runs along x. ringSpacing is the mean
    // distance of the growth rings in pixels; With periodX > 0 the plank repeats exactly every
    // periodX pixels along x, so two places that far apart show the same grain.
    // waviness scales how far the rings wander (1 for a lively figure, less for straight grain).
    // At a ratio above 1 the plank has that many device pixels to a logical pixel, with the same
    // grain in finer detail; its devicePixelRatio says so.
    static QImage plank(QSize size, const Tone& tone, std::uint32_t seed, double ringSpacing,
                        double waviness = 1.0, int periodX = 0, qreal ratio = 1.0);
};
