#!/usr/bin/python3
"""Moves the pointer and presses its buttons through a Wayland compositor's own input, as a
mouse on the desktop would: mutter through its RemoteDesktop D-Bus interface, KWin through its
fake-input Wayland protocol. Events sent this way reach the compositor first, so it can take
a drag over, unlike XTest on XWayland, which only X11 programs see.

Usage: desktop_pointer.py mutter|kwin
Reads one command a line from stdin and answers "ok" once the compositor has taken it:
  to X Y            the pointer to X, Y on the screen
  down BUTTON       presses a button: 1 left, 2 middle, 3 right
  up BUTTON         releases it
"""
import os
import socket
import struct
import sys

# The Linux input codes of the left, middle and right buttons.
BUTTON_CODES = {1: 0x110, 2: 0x112, 3: 0x111}
# Far enough to reach the screen's top-left corner from anywhere.
HOME_TRAVEL = -100000.0


class RelativePointer:
    """Moves the pointer as a mouse does, by distances: from the screen's top-left corner, where
    the pointer stops however far it is pushed, the travel to each point is known."""

    def home(self):
        self.motion(HOME_TRAVEL, HOME_TRAVEL)
        self.x = self.y = 0.0

    def move_to(self, x, y):
        self.motion(x - self.x, y - self.y)
        self.x, self.y = x, y


class Mutter(RelativePointer):
    """A RemoteDesktop session on the session bus; it lives as long as this connection."""

    def __init__(self):
        from gi.repository import Gio

        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        (self.session,) = self.call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                                    "CreateSession", None)
        self.call(self.session, "org.gnome.Mutter.RemoteDesktop.Session", "Start", None)
        self.home()

    def call(self, path, interface, method, arguments):
        from gi.repository import Gio

        reply = self.bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method, arguments, None,
                                   Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack() if reply is not None else ()

    def motion(self, dx, dy):
        from gi.repository import GLib

        self.call(self.session, "org.gnome.Mutter.RemoteDesktop.Session", "NotifyPointerMotionRelative",
                  GLib.Variant("(dd)", (dx, dy)))

    def button(self, code, pressed):
        from gi.repository import GLib

        self.call(self.session, "org.gnome.Mutter.RemoteDesktop.Session", "NotifyPointerButton",
                  GLib.Variant("(ib)", (code, pressed)))


class KWin:
    """The org_kde_kwin_fake_input global, spoken to in the Wayland wire format. With no button
    held it places the pointer on the screen: after relative moves KWin 5.27 hands the next press
    to XWayland in a way that an X11 program never sees as a press. With a button held it moves
    the pointer by distances, as a mouse does."""

    FAKE_INPUT = "org_kde_kwin_fake_input"
    AUTHENTICATE, POINTER_MOTION, BUTTON, POINTER_MOTION_ABSOLUTE = 0, 1, 2, 9

    def __init__(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ.get("WAYLAND_DISPLAY", "wayland-0"))
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self.buffer = b""
        self.x = self.y = 0.0
        self.held = 0
        self.next_id = 2
        self.globals = {}
        registry = self.new_id()
        self.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        self.registry = registry
        self.roundtrip()
        if self.FAKE_INPUT not in self.globals:
            sys.exit("the compositor offers no " + self.FAKE_INPUT)
        name, version = self.globals[self.FAKE_INPUT]
        if version < 3:
            sys.exit("the compositor's fake input cannot place the pointer (version %d)" % version)
        self.fake = self.new_id()
        self.send(registry, 0, struct.pack("<I", name) + self.string(self.FAKE_INPUT) +
                  struct.pack("<II", min(version, 3), self.fake))  # wl_registry.bind
        self.send(self.fake, self.AUTHENTICATE, self.string("e2e") + self.string("drives the pointer in a test"))
        self.roundtrip()

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    @staticmethod
    def string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    @staticmethod
    def fixed(value):
        return struct.pack("<i", int(round(value * 256)))

    def send(self, target, opcode, payload):
        self.socket.sendall(struct.pack("<II", target, ((8 + len(payload)) << 16) | opcode) + payload)

    def event(self):
        while True:
            if len(self.buffer) >= 8:
                target, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) >= size:
                    payload = self.buffer[8:size]
                    self.buffer = self.buffer[size:]
                    return target, word & 0xFFFF, payload
            chunk = self.socket.recv(65536)
            if not chunk:
                sys.exit("the compositor closed the connection")
            self.buffer += chunk

    def roundtrip(self):
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        while True:
            target, opcode, payload = self.event()
            if target == callback:
                return
            if target == 1 and opcode == 0:  # wl_display.error
                length = struct.unpack_from("<I", payload, 8)[0]
                sys.exit("Wayland error: " + payload[12:12 + length - 1].decode())
            if target == self.registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("<II", payload)
                interface = payload[8:8 + length - 1].decode()
                version = struct.unpack_from("<I", payload, 8 + length + (-length % 4))[0]
                self.globals[interface] = (name, version)

    def move_to(self, x, y):
        if self.held:
            self.send(self.fake, self.POINTER_MOTION, self.fixed(x - self.x) + self.fixed(y - self.y))
        else:
            self.send(self.fake, self.POINTER_MOTION_ABSOLUTE, self.fixed(x) + self.fixed(y))
        self.x, self.y = x, y
        self.roundtrip()

    def button(self, code, pressed):
        self.send(self.fake, self.BUTTON, struct.pack("<II", code, 1 if pressed else 0))
        self.held += 1 if pressed else -1
        self.roundtrip()


def main():
    device = {"mutter": Mutter, "kwin": KWin}[sys.argv[1]]()
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "to":
            device.move_to(float(words[1]), float(words[2]))
        elif words[0] in ("down", "up"):
            device.button(BUTTON_CODES[int(words[1])], words[0] == "down")
        else:
            sys.exit("unknown command: " + line.strip())
        print("ok", flush=True)


if __name__ == "__main__":
    main()
