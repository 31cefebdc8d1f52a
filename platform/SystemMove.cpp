#include "SystemMove.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {
// The move of the window manager's move-resize request, asked for by an application.
constexpr uint32_t MoveDirection = 8;
constexpr uint32_t FromApplication = 1;

struct Free {
    void operator()(void* reply) const { std::free(reply); }
};

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, Free> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// True when the window manager says that it moves windows on request.
bool OffersMoves(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t moveResize) {
    const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
    const std::unique_ptr<xcb_get_property_reply_t, Free> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / static_cast<int>(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, moveResize) != atoms + count;
}

// The X11 window manager is asked directly rather than through the toolkit, which names the
// left button whatever button is held: a window manager that waits for that button's release
// would go on moving the window after a drag with another one.
void AskWindowManager(xcb_connection_t* connection, QWindow* window, QPointF pointerAt, int button) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t moveResize = Atom(connection, "_NET_WM_MOVERESIZE");
    if (moveResize == XCB_ATOM_NONE || !OffersMoves(connection, root, moveResize))
        return;
    // The X11 buttons are numbered left, middle, right.
    const QPoint pointer = ToScreenPixels(pointerAt);
    const uint32_t xButton = (button & 1) != 0 ? 1 : (button & 2) != 0 ? 3 : 2;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = static_cast<xcb_window_t>(window->winId());
    request.type = moveResize;
    request.data.data32[0] = static_cast<uint32_t>(pointer.x());
    request.data.data32[1] = static_cast<uint32_t>(pointer.y());
    request.data.data32[2] = MoveDirection;
    request.data.data32[3] = xButton;
    request.data.data32[4] = FromApplication;
    // The pointer is the window manager's from here on.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
}
} // namespace

bool ButtonStillHeld(int button) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return true;
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::unique_ptr<xcb_query_pointer_reply_t, Free> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr));
    if (!reply)
        return true;
    const uint16_t held = ((button & 1) != 0 ? XCB_BUTTON_MASK_1 : 0) |
                          ((button & 2) != 0 ? XCB_BUTTON_MASK_3 : 0) |
                          ((button & 4) != 0 ? XCB_BUTTON_MASK_2 : 0);
    return (reply->mask & held) != 0;
}

QPoint ToScreenPixels(QPointF point) {
    const QScreen* screen = QGuiApplication::screenAt(point.toPoint());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return point.toPoint();
    const QPointF corner = screen->geometry().topLeft();
    return (corner + (point - corner) * screen->devicePixelRatio()).toPoint();
}

void StartSystemMove(QWidget* window, QPointF pointerAt, int button) {
    QWindow* handle = window->windowHandle();
    if (handle == nullptr || button == 0)
        return;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        handle->startSystemMove();
        return;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 != nullptr && x11->connection() != nullptr)
        AskWindowManager(x11->connection(), handle, pointerAt, button);
}
