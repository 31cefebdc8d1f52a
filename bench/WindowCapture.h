#pragma once

#include "ScreenArea.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <cstdint>
#include <memory>
#include <vector>

// Reads small areas of one window's picture through shared memory (XShm), and tells where the
// window was drawn to (the Damage extension), so that a frame which leaves an area's pixels as
// they were still counts as drawn. Coordinates are the window's own; pixels are 0xRRGGBB.
class WindowCapture {
public:
    using Area = ScreenArea;

    WindowCapture(Display* display, Window window);
    ~WindowCapture();
    WindowCapture(const WindowCapture&) = delete;
    WindowCapture& operator=(const WindowCapture&) = delete;

    // False when the display lacks shared memory or damage reports, or the window is gone.
    bool Ready() const { return ready_; }

    // Adds an area to read; returns its index for Read and Pixels.
    int Add(Area area);

    int AreaCount() const { return static_cast<int>(areas_.size()); }

    // Reads the area's pixels as the server holds them now. False when the server refuses,
    // as it does while part of the area lies off the screen.
    bool Read(int area);

    // The pixels of the area's last read, row after row.
    const std::uint32_t* Pixels(int area) const;
    std::size_t PixelCount(int area) const;

    // The rectangles drawn to since the last call, as far as the server reported them before
    // the last read's answer: drawing after that shows in the next read, and is told with it.
    // Reports of the whole window are left out: the server gives one for every move of it.
    std::vector<Area> TakeDrawn();

private:
    struct Shared {
        Area area;
        XImage* image = nullptr;
        XShmSegmentInfo segment{};
    };

    Display* display_;
    Window window_;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    int damageEvents_ = 0;
    Damage damage_ = 0;
    bool ready_ = false;
    std::vector<std::unique_ptr<Shared>> areas_;
};
