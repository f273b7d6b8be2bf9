"""Asks a window to close as another X client does: a WM_DELETE_WINDOW message of the WM_PROTOCOLS kind
sent straight to the window (as a window manager sends it), or a _NET_CLOSE_WINDOW request sent to the root
window (as a task bar or a pager sends it; the window manager then sends WM_DELETE_WINDOW).

    close_request.py delete|net WINDOW_ID
"""

import sys

from Xlib import X, display
from Xlib.protocol import event


def send_close_request(d, kind, window):
    """Sends the request of that kind for window on the open display d; flushing is the caller's."""
    root = d.screen().root
    if kind == "delete":
        message = event.ClientMessage(
            window=window,
            client_type=d.intern_atom("WM_PROTOCOLS"),
            data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]),
        )
        window.send_event(message, event_mask=X.NoEventMask)
    elif kind == "net":
        # Source indication 2: a pager or a task bar, which the window manager obeys at once.
        message = event.ClientMessage(
            window=window,
            client_type=d.intern_atom("_NET_CLOSE_WINDOW"),
            data=(32, [X.CurrentTime, 2, 0, 0, 0]),
        )
        root.send_event(
            message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask
        )
    else:
        sys.exit("close_request.py: the kind is delete or net")


def main():
    kind, window_id = sys.argv[1], int(sys.argv[2], 0)
    d = display.Display()
    send_close_request(d, kind, d.create_resource_object("window", window_id))
    d.sync()


if __name__ == "__main__":
    main()
