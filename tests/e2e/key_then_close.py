"""Presses a key as the keyboard does (XTest: the press, then the release), waits a few milliseconds and
asks a window to close as another X client does, all from one X client, so that the request follows the
key by that much and by nothing more.

    key_then_close.py KEYSYM DELAY_MS delete|net WINDOW_ID
"""

import os
import sys
import time

from Xlib import X, XK, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from close_request import send_close_request  # noqa: E402


def main():
    key, delay_ms, kind, window_id = sys.argv[1], float(sys.argv[2]), sys.argv[3], int(sys.argv[4], 0)
    d = display.Display()
    window = d.create_resource_object("window", window_id)
    # Atoms first, so that nothing but the key's own round trip stands between the key and the request.
    for name in ("WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_CLOSE_WINDOW"):
        d.intern_atom(name)
    code = d.keysym_to_keycode(XK.string_to_keysym(key))
    if code == 0:
        sys.exit(f"key_then_close.py: no key for {key}")
    xtest.fake_input(d, X.KeyPress, code)
    xtest.fake_input(d, X.KeyRelease, code)
    d.sync()
    time.sleep(delay_ms / 1000)
    send_close_request(d, kind, window)
    d.sync()


if __name__ == "__main__":
    main()
