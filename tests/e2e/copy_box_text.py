#!/usr/bin/python3
"""Prints what a screen reader reads of the program's box with a text to copy from the accessibility bus.

    copy_box_text.py <pid>   waits for a dialog of the program with a text field and prints the name of
                             each of its labels, then the field's name and its text, one a line
"""
import sys

from accessibility import Failed, Session, name, role, showing, wait_for, walk


def main(pid):
    session = Session(pid)

    def box():
        for window in session.windows():
            if role(window) == "dialog" and showing(window) and any(role(n) == "text" for n in walk(window)):
                return window
        return None

    dialog = wait_for("a box with a text to copy", box)
    for node in walk(dialog):
        if role(node) == "label" and name(node):
            print(name(node))
    field = next(n for n in walk(dialog) if role(n) == "text")
    print(name(field))
    print(field.get_text(0, -1))


if __name__ == "__main__":
    try:
        main(int(sys.argv[1]))
    except Failed as failure:
        print(f"copy_box_text: {failure}", file=sys.stderr)
        sys.exit(1)
