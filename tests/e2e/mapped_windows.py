#!/usr/bin/python3
"""Prints every top-level window that a program puts on the screen while this runs, as the X server tells
of it, one a line: the process id the window carries (_NET_WM_PID, or "-" where it has none or is gone
already) and its class.

    mapped_windows.py   runs until it is ended (SIGTERM); prints "watching" once it is watching

A managed window is known by the window manager's taking it into its frame (it is reparented away from the
root window); a popup, which no window manager takes, by its mapping as a child of the root window. Either
shows a window that a person would see, however briefly.
"""
import signal
import sys

from Xlib import X, display


def main():
    d = display.Display()
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    pid_atom = d.intern_atom("_NET_WM_PID")
    print("watching", flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))

    def report(window):
        try:
            pid = window.get_full_property(pid_atom, X.AnyPropertyType)
            wm_class = window.get_wm_class()
        except Exception:
            pid, wm_class = None, None
        print(f"{pid.value[0] if pid else '-'} {'.'.join(wm_class) if wm_class else '-'}", flush=True)

    while True:
        event = d.next_event()
        if event.type == X.ReparentNotify and event.parent != root:
            report(event.window)
        elif event.type == X.MapNotify and event.event == root and event.override:
            report(event.window)


if __name__ == "__main__":
    main()
