#!/usr/bin/python3
"""Times one user action on the running program from outside, as the X server sees it: from the input
event sent (XTest) to the first drawing into the window that shows the result (XDamage).

    outside_timer.py click X Y          a click at screen point X, Y; the result is a window made after it
    outside_timer.py key KEYS           keys pressed and released in turn (such as Return, or alt y); the
                                        result is a window made after them
    outside_timer.py start PIDFILE COMMAND ...
                                        the program started as COMMAND, its process id written to
                                        PIDFILE; the result is its first window
    outside_timer.py retitle WINDOW KEYS
                                        keys as above; the result is WINDOW drawn again once its title
                                        has changed

Prints the milliseconds. Only windows of the class wendle-journal count, so the window manager's frames
do not. Gives up after 60 s with status 1. Used by scripts/bench-outside; needs python3-xlib.
"""
import select
import subprocess
import sys
import time

from Xlib import X, XK, display
from Xlib.ext import damage, xtest


def main():
    d = display.Display()
    if not d.has_extension("DAMAGE"):
        sys.exit("outside_timer: the X server has no DAMAGE extension")
    d.damage_query_version()
    root = d.screen().root
    mode = sys.argv[1]
    watched = None  # the window whose title must change first (retitle)
    if mode == "retitle":
        watched = d.create_resource_object("window", int(sys.argv[2], 0))
        watched.change_attributes(event_mask=X.PropertyChangeMask)
        watched_damage = watched.damage_create(damage.DamageReportNonEmpty)
        keys = sys.argv[3:]
    elif mode == "start":
        pid_file, command = sys.argv[2], sys.argv[3:]
    elif mode == "key":
        keys = sys.argv[2:]
    elif mode == "click":
        x, y = int(sys.argv[2]), int(sys.argv[3])
        xtest.fake_input(d, X.MotionNotify, x=x, y=y)
        d.sync()
        time.sleep(0.2)
    else:
        sys.exit(__doc__)
    # New top-level windows are made as children of the root window, before the window manager takes
    # them into its frames: each gets a damage record at once, before anything can be drawn into it.
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()

    ours = {}

    def is_ours(drawable):
        if drawable.id not in ours:
            try:
                wm_class = d.create_resource_object("window", drawable.id).get_wm_class()
            except Exception:
                wm_class = None
            ours[drawable.id] = bool(wm_class) and "wendle-journal" in wm_class
        return ours[drawable.id]

    start = time.monotonic()
    if mode == "start":
        started = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        with open(pid_file, "w") as f:
            f.write(f"{started.pid}\n")
    elif mode == "click":
        xtest.fake_input(d, X.ButtonPress, 1)
        xtest.fake_input(d, X.ButtonRelease, 1)
    elif mode != "start":
        codes = [d.keysym_to_keycode(XK.string_to_keysym(k if k != "alt" else "Alt_L")) for k in keys]
        for code in codes:
            xtest.fake_input(d, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(d, X.KeyRelease, code)
    d.flush()

    made = set()
    retitled = False
    damage_event = d.extension_event.DamageNotify
    while True:
        if d.pending_events() == 0:
            left = 60 - (time.monotonic() - start)
            if left <= 0 or not select.select([d.fileno()], [], [], left)[0]:
                sys.exit("outside_timer: nothing was drawn within 60 s")
            continue
        event = d.next_event()
        if event.type == X.CreateNotify and event.parent == root:
            made.add(event.window.id)
            event.window.damage_create(damage.DamageReportNonEmpty)
        elif event.type == X.PropertyNotify and watched is not None and event.window.id == watched.id:
            if event.atom in (d.intern_atom("_NET_WM_NAME"), d.intern_atom("WM_NAME")):
                retitled = True
        elif event.type == damage_event:
            drawn = event.drawable
            if watched is not None:
                if drawn.id != watched.id:
                    continue
                if retitled:
                    break
                # Drawn before the new title: what shows the result is still to come, and a record that
                # is not emptied tells of no later drawing.
                d.damage_subtract(watched_damage)
                d.flush()
            elif drawn.id in made and is_ours(drawn):
                break
    print(f"{(time.monotonic() - start) * 1000:.1f}")


if __name__ == "__main__":
    main()
