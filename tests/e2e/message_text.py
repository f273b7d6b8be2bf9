#!/usr/bin/python3
"""Prints the text of the program's message box as a screen reader reads it from the accessibility bus.

    message_text.py <pid>   waits for a dialog of the program and prints the name of each of its labels,
                            one a line
"""
import sys

from accessibility import Failed, Session, name, role, showing, wait_for, walk


def main(pid):
    session = Session(pid)

    def dialog():
        for window in session.windows():
            if role(window) in ("dialog", "alert") and showing(window):
                return window
        return None

    box = wait_for("a message box of the program", dialog)
    labels = wait_for("the labels of the message box",
                      lambda: [name(n) for n in walk(box) if role(n) == "label" and name(n)] or None)
    for text in labels:
        print(text)


if __name__ == "__main__":
    try:
        main(int(sys.argv[1]))
    except Failed as failure:
        print(f"message_text: {failure}", file=sys.stderr)
        sys.exit(1)
