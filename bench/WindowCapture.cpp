#include "WindowCapture.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {
// A read of an area partly off the screen fails with BadMatch; the capture goes on and counts
// the failed reads instead of ending the program, as Xlib's own handler would.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}
} // namespace

WindowCapture::WindowCapture(Display* display, Window window) : display_(display), window_(window) {
    int damageErrors = 0;
    if (!XShmQueryExtension(display_) || !XDamageQueryExtension(display_, &damageEvents_, &damageErrors))
        return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window_, &attributes))
        return;
    visual_ = attributes.visual;
    depth_ = attributes.depth;
    XSetErrorHandler(IgnoreError);
    damage_ = XDamageCreate(display_, window_, XDamageReportRawRectangles);
    ready_ = true;
}

WindowCapture::~WindowCapture() {
    for (const std::unique_ptr<Shared>& shared : areas_) {
        XShmDetach(display_, &shared->segment);
        XDestroyImage(shared->image);
        shmdt(shared->segment.shmaddr);
    }
    if (damage_ != 0)
        XDamageDestroy(display_, damage_);
    XSync(display_, False);
}

int WindowCapture::Add(Area area) {
    // The image keeps the address of its segment's description: each lives on the heap.
    auto shared = std::make_unique<Shared>();
    shared->area = area;
    shared->image =
        XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &shared->segment,
                        static_cast<unsigned>(area.width), static_cast<unsigned>(area.height));
    if (shared->image == nullptr || shared->image->bits_per_pixel != 32 ||
        shared->image->bytes_per_line != 4 * area.width) {
        ready_ = false;
        return -1;
    }
    shared->segment.shmid = shmget(IPC_PRIVATE,
                                   static_cast<std::size_t>(shared->image->bytes_per_line) *
                                       static_cast<std::size_t>(area.height),
                                   IPC_CREAT | 0600);
    shared->segment.shmaddr = static_cast<char*>(shmat(shared->segment.shmid, nullptr, 0));
    shared->image->data = shared->segment.shmaddr;
    shared->segment.readOnly = False;
    XShmAttach(display_, &shared->segment);
    XSync(display_, False);
    // Marked for removal now, the segment goes away with the last detach, however the program ends.
    shmctl(shared->segment.shmid, IPC_RMID, nullptr);
    areas_.push_back(std::move(shared));
    return static_cast<int>(areas_.size()) - 1;
}

bool WindowCapture::Read(int area) {
    const Shared& shared = *areas_[static_cast<std::size_t>(area)];
    return XShmGetImage(display_, window_, shared.image, shared.area.x, shared.area.y, AllPlanes) != 0;
}

const std::uint32_t* WindowCapture::Pixels(int area) const {
    return reinterpret_cast<const std::uint32_t*>(areas_[static_cast<std::size_t>(area)]->image->data);
}

std::size_t WindowCapture::PixelCount(int area) const {
    const Area& shape = areas_[static_cast<std::size_t>(area)]->area;
    return static_cast<std::size_t>(shape.width) * static_cast<std::size_t>(shape.height);
}

std::vector<WindowCapture::Area> WindowCapture::TakeDrawn() {
    std::vector<Area> drawn;
    // Only the events already read: those came before the last read's answer.
    while (XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != damageEvents_ + XDamageNotify)
            continue;
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        const XRectangle& r = damage.area;
        // Moving the window reports all of it as drawn, though nothing in it changed.
        if (r.x == 0 && r.y == 0 && r.width == damage.geometry.width && r.height == damage.geometry.height)
            continue;
        drawn.push_back({r.x, r.y, r.width, r.height});
    }
    return drawn;
}
