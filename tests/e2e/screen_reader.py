#!/usr/bin/python3
"""The metronomes as a screen reader finds them: through AT-SPI, from outside the program.

Commands (each prints what went wrong and exits 1 on a failure):
  enable                      asks the session's accessibility bus for a screen reader, as Orca
                              does when it starts, so that programs started afterwards offer
                              their controls
  sonteva WINDOW DUMP EVENTS  walks the running Sonteva, writes its tree to DUMP, checks names,
                              roles and values; sets the tempo to 90 through the weight's Value
                              interface, presses START through its Action interface, lets it run,
                              presses STOP; then goes with Tab to the preset list of the X window
                              WINDOW and chooses the next preset with Down, as a person does;
                              writes the announcements heard meanwhile to EVENTS
  metronome DUMP              walks the running Metronome, checks it, sets its tempo to 90 through
                              the weight and reads the display back
"""

import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import pyatspi  # noqa: E402

FAILURES = []


def fail(message):
    FAILURES.append(message)
    print("screen reader: FAIL: " + message, file=sys.stderr)


def expect(condition, message):
    if not condition:
        fail(message)
    return condition


def enable():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 5000, None)


def find_app(name, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.2)
    fail(f"no application {name!r} on the accessibility bus")
    sys.exit(1)


def states_of(acc):
    state = acc.getState()
    names = []
    for label, which in (("checked", pyatspi.STATE_CHECKED), ("focusable", pyatspi.STATE_FOCUSABLE),
                         ("focused", pyatspi.STATE_FOCUSED), ("showing", pyatspi.STATE_SHOWING),
                         ("enabled", pyatspi.STATE_ENABLED)):
        if state.contains(which):
            names.append(label)
    return names


def value_of(acc):
    try:
        value = acc.queryValue()
    except NotImplementedError:
        return None
    return value


def actions_of(acc):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def describe(acc):
    """One line as a screen reader would sum the object up."""
    acc.clearCache()
    line = f"{acc.getRoleName()} {acc.name!r}"
    value = value_of(acc)
    if value is not None:
        line += (f" = {value.currentValue:g} ({value.minimumValue:g}..{value.maximumValue:g}"
                 f" by {value.minimumIncrement:g})")
    line += " [" + " ".join(states_of(acc)) + "]"
    actions = actions_of(acc)
    if actions:
        line += " actions: " + ", ".join(actions)
    for relation in acc.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            line += f" labelled by {relation.getTarget(0).name!r}"
    if acc.description:
        line += f" - {acc.description}"
    return line


def walk(acc, depth=0):
    yield depth, acc
    # A combo box's list and text are parts of it, not controls of the window.
    if acc.getRole() == pyatspi.ROLE_COMBO_BOX:
        return
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def dump(app, path):
    with open(path, "w", encoding="utf-8") as out:
        for depth, acc in walk(app):
            out.write("  " * depth + describe(acc) + "\n")


def find(root, role, name):
    for _, acc in walk(root):
        if acc.getRoleName() == role and acc.name == name:
            return acc
    fail(f"no {role} {name!r}")
    return None


def fresh_name(acc):
    acc.clearCache()
    return acc.name


def is_checked(acc):
    acc.clearCache()
    return acc.getState().contains(pyatspi.STATE_CHECKED)


def check_controls(window, expected):
    """Every (role, name) in `expected` is there, and no control in the window goes unnamed."""
    for role, name in expected:
        find(window, role, name)
    for _, acc in walk(window):
        if acc.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_CHECK_BOX,
                             pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LABEL, pyatspi.ROLE_IMAGE,
                             pyatspi.ROLE_PANEL, pyatspi.ROLE_FRAME):
            expect(acc.name != "", f"an unnamed {acc.getRoleName()}")


def check_slider(window, name, current, minimum, maximum):
    slider = find(window, "slider", name)
    if slider is None:
        return None
    value = slider.queryValue()
    expect((value.currentValue, value.minimumValue, value.maximumValue, value.minimumIncrement)
           == (current, minimum, maximum, 1),
           f"slider {name!r} reads {value.currentValue:g} ({value.minimumValue:g}..{value.maximumValue:g}"
           f" by {value.minimumIncrement:g}), not {current} ({minimum}..{maximum} by 1)")
    return slider


def press(acc):
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if expect("Press" in names, f"{acc.name!r} has no Press action, only {names}"):
        action.doAction(names.index("Press"))


def window_of(app):
    window = app.getChildAtIndex(0)
    expect(window.getRole() == pyatspi.ROLE_FRAME, f"the window is a {window.getRoleName()}")
    return window


class Listener:
    """Records what the program announces: values, names and on/off states."""

    EVENTS = ("object:property-change:accessible-value", "object:property-change:accessible-name",
              "object:state-changed:checked", "object:state-changed:focused")

    def __init__(self, app_name):
        self.app_name = app_name
        self.start = time.monotonic()
        self.heard = []  # (seconds, kind, role, name, detail)
        pyatspi.Registry.registerEventListener(self.on_event, *self.EVENTS)

    def on_event(self, event):
        source = event.source
        try:
            if source.getApplication().name != self.app_name:
                return
            source.clearCache()
            if event.type.endswith("accessible-value"):
                detail = f"{source.queryValue().currentValue:g}"
            elif event.type.endswith("checked") or event.type.endswith("focused"):
                detail = str(event.detail1)
            else:
                detail = source.name
            self.heard.append((time.monotonic() - self.start, event.type.split(":")[-1], source.getRoleName(),
                               source.name, detail))
        except Exception as error:  # an object gone meanwhile is not worth a failure
            self.heard.append((time.monotonic() - self.start, "unreadable", "", "", str(error)))

    def mark(self):
        return time.monotonic() - self.start

    def between(self, begin, end):
        return [h for h in self.heard if begin <= h[0] < end]

    def write(self, path, marks):
        with open(path, "w", encoding="utf-8") as out:
            for when, what in marks:
                out.write(f"{when:7.3f} -- {what}\n")
            for when, kind, role, name, detail in self.heard:
                out.write(f"{when:7.3f} {kind} {role} {name!r}: {detail}\n")


def run_timeline(steps):
    """Runs (seconds, function) steps on the accessibility main loop, then returns."""
    for when, step in steps:
        def run(step=step):
            try:
                step()
            except Exception as error:
                fail(f"{step.__name__}: {error}")
            return False
        GLib.timeout_add(int(when * 1000), run)
    GLib.timeout_add(int((steps[-1][0] + 0.5) * 1000), lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()


def sonteva(window_id, dump_path, events_path):
    app = find_app("Sonteva")
    window = window_of(app)
    dump(app, dump_path)
    expect(window.name == "Tiktavo Sonteva (Preview Version)", f"the window is named {window.name!r}")
    expect("Leertaste" in window.description, f"the window's description: {window.description!r}")
    check_controls(window, [
        ("panel", "Pendel"), ("slider", "Tempo"), ("check box", "immer im Vordergrund"),
        ("combo box", "Klack"), ("label", "Allegro"), ("label", "120"), ("push button", "Tempo −10"),
        ("push button", "Tempo −1"), ("push button", "Tempo +1"), ("push button", "Tempo +10"),
        ("slider", "Temporegler"), ("slider", "Schläge pro Zyklus"), ("check box", "Akzente"),
        ("combo box", "Normal"), ("combo box", "Bassdrum"), ("combo box", "Snare"),
        ("check box", "Akzent 1, Schlag 1"), ("check box", "Akzent 2, Schlag 3"), ("label", "Schlag 1"),
        ("push button", "TAP"), ("push button", "START")])
    weight = check_slider(window, "Tempo", 120, 22, 275)
    check_slider(window, "Temporegler", 120, 1, 250)
    check_slider(window, "Schläge pro Zyklus", 4, 1, 8)
    beat_panel = find(window, "label", "Schlag 1")
    start = find(window, "push button", "START")
    expect(start is not None and not is_checked(start), "START is on before it was pressed")
    cell = find(window, "check box", "Akzent 1, Schlag 1")
    expect(cell is not None and is_checked(cell), "cell 1 of accent 1 is not on")
    sound = find(window, "combo box", "Klack")
    expect(sound is not None and any(r.getRelationType() == pyatspi.RELATION_LABELLED_BY
                                     and r.getTarget(0).name == "Sound:" for r in sound.getRelationSet()),
           "the sound list is not labelled by its caption")
    if weight is None or start is None or beat_panel is None or FAILURES:
        return

    listener = Listener("Sonteva")
    marks = []

    def mark(what):
        marks.append((listener.mark(), what))

    def set_tempo():
        mark("tempo set to 90 through the weight")
        weight.queryValue().currentValue = 90

    def press_start():
        expect(weight.queryValue().currentValue == 90, "the weight does not read 90")
        expect(find(window, "slider", "Temporegler").queryValue().currentValue == 90, "the fader does not read 90")
        mark("START pressed")
        press(start)

    def steady_from():
        mark("running steadily")

    def steady_to():
        mark("about to stop")
        expect(fresh_name(start) == "STOP" and is_checked(start), "START does not read STOP and on while running")
        beat = fresh_name(beat_panel)
        expect(re.fullmatch("Schlag [1-4]", beat) is not None, f"the beat panel reads {beat!r}")

    def press_stop():
        mark("STOP pressed")
        press(start)

    def stopped():
        mark("stopped")
        expect(fresh_name(start) == "START" and not is_checked(start), "START does not read START and off")

    # The keys are typed while the main loop goes on, so that each announcement is read as it comes.
    def type_keys(*keys):
        subprocess.Popen(["xdotool", "key", "--window", window_id, "--delay", "150", *keys])

    def tab():
        mark("Tab eleven times")
        type_keys(*["Tab"] * 11)

    def down():
        mark("Down")
        type_keys("Down")

    def keys_done():
        mark("keys done")

    run_timeline([(0.8, set_tempo), (2.0, press_start), (4.5, steady_from), (10.5, steady_to),
                  (10.6, press_stop), (11.8, stopped), (12.3, tab), (15.0, down), (16.0, keys_done)])
    listener.write(events_path, marks)

    times = dict((what, when) for when, what in marks)
    after_set = listener.between(times["tempo set to 90 through the weight"], times["START pressed"])
    heard = {(kind, role, name, detail) for _, kind, role, name, detail in after_set}
    for announcement in [("accessible-value", "slider", "Tempo", "90"),
                         ("accessible-value", "slider", "Temporegler", "90"),
                         ("accessible-name", "label", "90", "90"),
                         ("accessible-name", "label", "Andante", "Andante")]:
        expect(announcement in heard, f"not announced after the tempo was set: {announcement}")
    started = listener.between(times["START pressed"], times["running steadily"])
    expect(any(kind == "checked" and name == "STOP" and detail == "1" for _, kind, _, name, detail in started),
           "START did not announce that it is on")
    expect(any(kind == "accessible-name" and name == "STOP" for _, kind, _, name, _ in started),
           "START did not announce its new name")
    steady = listener.between(times["running steadily"], times["about to stop"])
    expect(not steady, f"{len(steady)} announcements while running steadily, the first {steady[:3]}")
    stopping = listener.between(times["STOP pressed"], times["stopped"] + 1)
    expect(any(kind == "checked" and name == "START" and detail == "0" for _, kind, _, name, detail in stopping),
           "STOP did not announce that it is off")

    tabbed = listener.between(times["Tab eleven times"], times["Down"])
    focused = [name for _, kind, _, name, detail in tabbed if kind == "focused" and detail == "1"]
    expect(focused == ["Tempo", "immer im Vordergrund", "Klack", "Tempo −10", "Tempo −1", "Tempo +1", "Tempo +10",
                       "Temporegler", "Schläge pro Zyklus", "Akzente", "Normal"],
           f"Tab went through {focused}")
    chosen = listener.between(times["Down"], times["keys done"])
    heard = {(kind, role, name, detail) for _, kind, role, name, detail in chosen}
    for announcement in [("accessible-name", "combo box", "Kick", "Kick"),
                         ("checked", "check box", "Akzente", "1"),
                         ("checked", "check box", "Akzent 2, Schlag 3", "0")]:
        expect(announcement in heard, f"not announced after the preset was chosen: {announcement}")


def metronome(dump_path):
    app = find_app("Metronome")
    window = window_of(app)
    dump(app, dump_path)
    expect(window.name == "Tiktavo Metronom", f"the window is named {window.name!r}")
    check_controls(window, [
        ("panel", "Metronom"), ("combo box", "Klack"), ("check box", "immer im Vordergrund"), ("slider", "Tempo"),
        ("image", "Schlaglampe links"), ("label", "120"), ("image", "Schlaglampe rechts"),
        ("push button", "START"), ("push button", "TAP")])
    weight = check_slider(window, "Tempo", 120, 22, 275)
    display = find(window, "label", "120")
    if weight is None or display is None:
        return
    weight.queryValue().currentValue = 90
    deadline = time.monotonic() + 5
    while fresh_name(display) != "90" and time.monotonic() < deadline:
        time.sleep(0.1)
    expect(fresh_name(display) == "90", f"the display reads {fresh_name(display)!r} after the weight was set to 90")
    expect(weight.queryValue().currentValue == 90, "the weight does not read 90")


def main(argv):
    if len(argv) >= 2 and argv[1] == "enable":
        enable()
    elif len(argv) == 5 and argv[1] == "sonteva":
        sonteva(argv[2], argv[3], argv[4])
    elif len(argv) == 3 and argv[1] == "metronome":
        metronome(argv[2])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
