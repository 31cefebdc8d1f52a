#pragma once

#include <cstdio>

// A rectangle of a window, in its own pixel coordinates.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Meets(const ScreenArea& other) const {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
               other.y < y + height;
    }
};

// Reads "X,Y,W,H" into `area`; false unless all four are there and the area is not empty.
inline bool ParseScreenArea(const char* text, ScreenArea& area) {
    return std::sscanf(text, "%d,%d,%d,%d", &area.x, &area.y, &area.width, &area.height) == 4 &&
           area.width > 0 && area.height > 0;
}
