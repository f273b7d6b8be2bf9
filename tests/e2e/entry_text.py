#!/usr/bin/python3
"""Prints the text of the journal window's entry as a screen reader reads it from the accessibility bus.

    entry_text.py <pid> <caption>   waits for the journal window whose position panel reads <caption>
                                    (" 3/ 3") and prints its text box's text
"""
import sys

from accessibility import Failed, Session, role, showing, status_panels, wait_for, walk


def main(pid, caption):
    session = Session(pid)

    def journal_window():
        for window in session.windows():
            if role(window) == "frame" and showing(window) and any(
                    text == caption for _, text in status_panels(window)):
                return window
        return None

    window = wait_for(f"the journal window at{caption}", journal_window)
    box = wait_for("its text box", lambda: next((n for n in walk(window) if role(n) == "text"), None))
    print(box.get_text(0, -1))


if __name__ == "__main__":
    try:
        main(int(sys.argv[1]), sys.argv[2])
    except Failed as failure:
        print(f"entry_text: {failure}", file=sys.stderr)
        sys.exit(1)
