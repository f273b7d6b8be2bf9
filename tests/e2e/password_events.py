#!/usr/bin/python3
"""Writes down, line by line, what every text event of the program hands to a listener on the
accessibility bus, and what the text it came from reads as at that moment: the inserted or removed text,
the caret's offset and the character there, the selection, and the source's name, value and text. A
screen reader speaks from exactly these, so a password must be in none of them.

    password_events.py <pid> <log>

Runs until it is ended; "ready" is the log's first line once it listens.
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

EVENTS = [
    "object:text-changed:insert",
    "object:text-changed:delete",
    "object:text-caret-moved",
    "object:text-selection-changed",
    "object:property-change:accessible-value",
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
]

pid = int(sys.argv[1])
out = open(sys.argv[2], "w", buffering=1, encoding="utf-8")


def read(source):
    """What a screen reader asks the source for when it handles an event."""
    parts = []
    try:
        parts.append(f"role={source.get_role_name()!r}")
        parts.append(f"name={source.get_name()!r}")
    except GLib.Error:
        return "gone"
    text = source.get_text_iface()
    if text is not None:
        caret = 0
        for label, ask in [
                ("text", lambda: text.get_text(0, text.get_character_count())),
                ("caret", text.get_caret_offset),
                ("char_before_caret",
                 lambda: text.get_string_at_offset(max(caret - 1, 0), Atspi.TextGranularity.CHAR).content),
                ("word",
                 lambda: text.get_string_at_offset(max(caret - 1, 0), Atspi.TextGranularity.WORD).content)]:
            try:
                answer = ask()
            except GLib.Error:
                answer = None
            if label == "caret" and answer is not None:
                caret = answer
            parts.append(f"{label}={answer!r}")
    value = source.get_value_iface()
    if value is not None:
        try:
            parts.append(f"value_text={value.get_text()!r}")
        except (GLib.Error, AttributeError):
            pass
    return " ".join(parts)


def heard(event):
    try:
        if event.source.get_process_id() != pid:
            return
    except GLib.Error:
        return
    data = event.any_data
    out.write(f"{event.type} detail1={event.detail1} detail2={event.detail2} any_data={data!r} "
              f"{read(event.source)}\n")


listener = Atspi.EventListener.new(heard)
for kind in EVENTS:
    listener.register(kind)
out.write("ready\n")
GLib.MainLoop().run()
