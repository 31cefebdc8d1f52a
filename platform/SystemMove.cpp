#include "SystemMove.h"

#include <QGuiApplication>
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
bool AskWindowManager(xcb_connection_t* connection, QWindow* window, QPointF pressedAt, int button) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t moveResize = Atom(connection, "_NET_WM_MOVERESIZE");
    if (moveResize == XCB_ATOM_NONE || !OffersMoves(connection, root, moveResize))
        return false;
    // The press in the screen's own pixels; the X11 buttons are numbered left, middle, right.
    const QPoint pressed = (pressedAt * window->devicePixelRatio()).toPoint();
    const uint32_t xButton = (button & 1) != 0 ? 1 : (button & 2) != 0 ? 3 : 2;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = static_cast<xcb_window_t>(window->winId());
    request.type = moveResize;
    request.data.data32[0] = static_cast<uint32_t>(pressed.x());
    request.data.data32[1] = static_cast<uint32_t>(pressed.y());
    request.data.data32[2] = MoveDirection;
    request.data.data32[3] = xButton;
    request.data.data32[4] = FromApplication;
    // The pointer is the window manager's from here on.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
    return true;
}
} // namespace

bool StartSystemMove(QWidget* window, QPointF pressedAt, int button) {
    QWindow* handle = window->windowHandle();
    if (handle == nullptr || button == 0)
        return false;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return handle->startSystemMove();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr && x11->connection() != nullptr &&
           AskWindowManager(x11->connection(), handle, pressedAt, button);
}
