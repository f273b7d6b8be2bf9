#!/usr/bin/python3
"""Reads and works the running program through the accessibility bus, as a screen reader does.

    accessibility.py check <pid> <journal folder>   the table of checks below; exits 1 on the first failure
    accessibility.py dump <pid>                      only the walk through the three windows, with each
                                                     window's tree and its count of silent nodes

Both walk the same way: the title window, OK by its press action, the journal window, Life-Graph by its
press action, the graph window, and Exit Graph. "check" also moves with Previous and Next, searches for
entry 2 through the magnifier and the input dialog, deletes it answering Yes, adds an entry through the
New Entry image and leaves by the Exit image, checking after each move what a screen reader hears: the
announcement of the entry shown and the position bar's numbers as read at each value change. Everything
goes through AT-SPI; nothing is clicked.
"""
import datetime
import os
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

WAIT = float(os.environ.get("E2E_WAIT", "20"))
RECORD = 6057
GENERIC_ROLES = {"filler", "panel", "unknown", "redundant object", "invalid"}
MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
          "November", "December"]
WEEKDAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
# The journal window's name on the bus: its caption without the position, which each move says.
JOURNAL_WINDOW = "Wendle Journal"

# The six command images: their names and the hints they carry as descriptions.
IMAGES = [
    ("New entry", "Selecting this will add a new entry"),
    ("Delete entry", "Removes the current entry from the journal"),
    ("Save entry", "Saves changes made to this entry"),
    ("Set password", "Password protects your journal for security"),
    ("Search entries", "Searches all entries for specific text"),
    ("Save and exit", "Saves the current entry (if not already saved) and exits."),
]
GRAPH_LABELS = ["Just a quick graph to show you how your days average out!", "Very Bad", "Bad", "Average",
                "Good", "Very Good"]


def log(text):
    print(f"a11y: {text}", flush=True)


class Failed(Exception):
    pass


def pump():
    """Delivers the events that have come in to the listeners."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, probe):
    """Calls probe until it gives something other than None or False, for at most WAIT seconds."""
    deadline = time.monotonic() + WAIT
    while True:
        pump()
        try:
            found = probe()
        except GLib.Error:
            found = None
        if found is not None and found is not False:
            return found
        if time.monotonic() > deadline:
            raise Failed(f"waited {WAIT:.0f}s for {what}")
        time.sleep(0.05)


def name(node):
    return node.get_name() or ""


def role(node):
    return node.get_role_name() or ""


def children(node):
    return [c for c in (node.get_child_at_index(i) for i in range(node.get_child_count())) if c is not None]


def walk(node):
    yield node
    for child in children(node):
        yield from walk(child)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def value_of(node):
    if "Value" not in node.get_interfaces():
        return None
    return node.get_minimum_value(), node.get_maximum_value(), node.get_current_value()


def find(root, wanted_role, wanted_name):
    for node in walk(root):
        if role(node) == wanted_role and name(node) == wanted_name and showing(node):
            return node
    return None


def action_names(node):
    if "Action" not in node.get_interfaces():
        return []
    # The binding has no other way to the action's own name than this one, which it calls deprecated.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        return [node.get_action_name(i) for i in range(node.get_n_actions())]


def press(node):
    names = action_names(node)
    if "Press" not in names:
        raise Failed(f"{role(node)} \"{name(node)}\" has no Press action, only {names}")
    node.do_action(names.index("Press"))


def silent(node, is_window):
    """A node that shows something and tells a screen reader nothing of it: a window or a control with a
    generic role, or a control with no name and no value. A node of a generic role with children only
    groups them; labels are read by their text, separators need no name, bars of menus and of status
    panels speak through their children, and the inner parts of a text box are the toolkit's own."""
    if not showing(node) or role(node) in ("separator", "label", "menu bar", "popup menu", "status bar"):
        return False
    if role(node) in GENERIC_ROLES:
        return is_window or node.get_child_count() == 0
    return not name(node) and value_of(node) is None


def dump(window, title):
    lines = []
    count = 0

    def visit(node, depth, in_text_box=False):
        nonlocal count
        mark = "!" if not in_text_box and silent(node, depth == 0) else " "
        count += mark == "!"
        line = f"{mark} {'  ' * depth}[{role(node)}] \"{name(node)}\""
        description = node.get_description()
        if description:
            line += f" ({description})"
        value = value_of(node)
        if value is not None:
            line += " value %g..%g = %g" % value
        if action_names(node):
            line += " actions " + ",".join(action_names(node))
        if not showing(node):
            line += " (not showing)"
        lines.append(line)
        for child in children(node):
            visit(child, depth + 1, in_text_box or role(node) in ("text", "entry"))

    visit(window, 0)
    print(f"---- {title}: {count} silent node(s) (marked !)")
    print("\n".join(lines), flush=True)
    return count


class Session:
    def __init__(self, pid):
        self.pid = pid
        self.app = wait_for(f"the program (pid {pid}) on the accessibility bus", self.find_app)
        # Nothing read from the program may be an old copy: every question goes to the program.
        self.app.set_cache_mask(Atspi.Cache.NONE)
        self.names_heard = []
        self.listener = Atspi.EventListener.new(self.heard)
        self.listener.register("object:property-change:accessible-name")
        # What a screen reader speaks by itself: a notification as it is shown.
        self.announced = []
        self.shown_listener = Atspi.EventListener.new(self.shown)
        self.shown_listener.register("object:state-changed:showing")
        # The numbers of a bar as a screen reader reads them when its value changes: inside the handler.
        self.bar_values = []
        self.value_listener = Atspi.EventListener.new(self.value_changed)
        self.value_listener.register("object:property-change:accessible-value")

    def find_app(self):
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            if app.get_process_id() == self.pid:
                return app
        return None

    def heard(self, event):
        try:
            self.names_heard.append((role(event.source), name(event.source)))
        except GLib.Error:
            pass

    def shown(self, event):
        try:
            if event.detail1 == 1 and role(event.source) == "notification":
                self.announced.append(name(event.source))
        except GLib.Error:
            pass

    def value_changed(self, event):
        try:
            if role(event.source) == "progress bar":
                self.bar_values.append((name(event.source), value_of(event.source)))
        except GLib.Error:
            pass

    def windows(self):
        return [w for w in children(self.app) if showing(w)]

    def window(self, what, matches):
        def probe():
            for w in self.windows():
                if matches(w):
                    return w
            return None
        return wait_for(what, probe)

    def title_window(self):
        # The first window of the program, whatever it tells of itself.
        return self.window("the title window", lambda w: find(w, "push button", "OK") is not None)

    def journal_window(self, position=None):
        # Named without the position, which its sentence says: found at a position by its status bar.
        if position is None:
            return self.window("the journal window", lambda w: name(w) == JOURNAL_WINDOW)
        return self.window(f"the journal window at {position}",
                           lambda w: name(w) == JOURNAL_WINDOW and status_panels(w)[:1] == [("label", position)])

    def graph_window(self):
        return self.window("the graph window",
                           lambda w: find(w, "push button", "Exit Graph") is not None)


class Checks:
    def __init__(self):
        self.passed = 0

    def expect(self, what, actual, expected):
        if actual != expected:
            raise Failed(f"{what}: got {actual!r}, expected {expected!r}")
        self.passed += 1
        log(f"ok: {what}: {actual!r}")

    def expect_in(self, what, actual, choices):
        if actual not in choices:
            raise Failed(f"{what}: got {actual!r}, expected one of {choices!r}")
        self.passed += 1
        log(f"ok: {what}: {actual!r}")


def today_texts():
    """The weekday and short date the status bar shows for now in the C locale of the end-to-end tests,
    whose short date has no separator of its own, so the numbers are joined by "/". Read on both sides of
    the program's own reading, so that a run across midnight still passes."""
    day = datetime.date.today()
    return WEEKDAYS[day.weekday()], f"{day.month}/{day.day}/{day.year % 100:02d}"


def status_panels(window):
    """The text panels of the status bar; the notification within it, which says each move, is not one."""
    bars = [n for n in walk(window) if role(n) == "status bar"]
    if not bars:
        raise Failed("the journal window has no status bar")
    return [(role(p), name(p)) for p in children(bars[0]) if role(p) != "notification"]


def wait_panels(window, first):
    def probe():
        panels = status_panels(window)
        return panels if panels and panels[0][1] == first else None
    return wait_for(f"status panel 1 to read \"{first}\"", probe)


def journal_entries(folder):
    return os.path.getsize(os.path.join(folder, "entries.dat")) // RECORD


def long_date(day):
    """A date as the program stamps it in the C locale of the end-to-end tests: "March 05, 2026"."""
    return f"{MONTHS[day.month - 1]} {day.day:02d}, {day.year}"


def bar_numbers(window):
    return [value_of(n) for n in walk(window) if role(n) == "progress bar"]


def command(check, session, what, run, announcement, bar):
    """Runs a command and checks what a screen reader hears of it: the one sentence of the entry shown,
    said once, and no value change of the position bar, whose numbers the sentence says; read, the bar
    holds the new position. bar is (maximum, value) as a screen reader is given them, from 0."""
    session.announced.clear()
    session.bar_values.clear()
    run()
    wait_for(f"the announcement \"{announcement}\" after {what}", lambda: announcement in session.announced)
    time.sleep(0.5)
    check.expect(f"announced after {what}", session.announced, [announcement])
    check.expect(f"the position bar's value changes told after {what}",
                 [v for n, v in session.bar_values if n == "Position in the journal"], [])
    journal = session.journal_window()
    check.expect(f"the position bar's minimum, maximum and value after {what}",
                 [v for v in bar_numbers(journal)], [(0, *bar)])


def answer_dialog(session, role_name, title, button, text=None):
    """The modal box of the program with this title: types text into its line, if given, and presses the
    button, all through the accessibility bus."""
    dialog = session.window(f"the {role_name} \"{title}\"",
                            lambda w: role(w) == role_name and name(w) == title)
    if text is not None:
        line = wait_for(f"the line of \"{title}\"",
                        lambda: next((n for n in walk(dialog) if role(n) == "text" and showing(n)), None))
        line.set_text_contents(text)
    press(wait_for(f"the button {button}", lambda: find(dialog, "push button", button)))


def run_checks(pid, folder):
    check = Checks()
    session = Session(pid)
    count = journal_entries(folder)
    position = f" {count}/ {count}"

    title = session.title_window()
    check.expect("the title window's role", role(title), "frame")
    check.expect("the title window's name", name(title), "Wendle Journal 95")
    check.expect("the title window's logo", find(title, "image", "Wendle Journal") is not None, True)
    press(find(title, "push button", "OK"))

    journal = session.journal_window(position)
    # Unloaded by OK: no longer among the program's windows, not even hidden.
    wait_for("the title window to leave the tree",
             lambda: all(name(w) != "Wendle Journal 95" for w in children(session.app)))
    check.expect("the windows after OK", [(role(w), name(w)) for w in children(session.app)],
                 [("frame", JOURNAL_WINDOW)])
    before = today_texts()
    panels = wait_panels(journal, position)
    after = today_texts()
    check.expect("the status bar's panels after start: roles", [r for r, _ in panels], ["label"] * 3)
    check.expect_in("the status bar's panels after start: texts", [n for _, n in panels],
                    [[position, *before], [position, *after]])
    for image_name, hint in IMAGES:
        image = find(journal, "push button", image_name)
        check.expect(f"image \"{image_name}\" is a named push button", image is not None, True)
        check.expect(f"image \"{image_name}\": its hint", image.get_description(), hint)
        check.expect(f"image \"{image_name}\": out of the tab order",
                     image.get_state_set().contains(Atspi.StateType.FOCUSABLE), False)
    text_box = [n for n in walk(journal) if role(n) in ("text", "entry") and showing(n)]
    check.expect("the text box's name", [name(n) for n in text_box], ["Entry text"])
    check.expect("the logo", find(journal, "image", "Wendle Journal") is not None, True)
    check.expect("the position bar's minimum, maximum and value", bar_numbers(journal),
                 [(0, count - 1, count - 1)])
    started = f"Entry {count} of {count}, Monday, March 0{count}, 2026, rated Very Good"
    wait_for("the entry shown to be said", lambda: started in session.announced)
    check.expect("the entry shown, for a screen reader, from within the status bar",
                 [(role(n.get_parent()), name(n)) for n in walk(journal) if role(n) == "notification"],
                 [("status bar", started)])

    # The rating is one group: named, labelled by its caption, the five options its children in their order,
    # each toggled by its action, the entry's rating (Very Good) checked. (The toolkit's bridge gives no
    # checkable state.)
    group = wait_for("the rating group", lambda: find(journal, "panel", "Rate the Day"))
    labels = [t for r in group.get_relation_set() if r.get_relation_type() == Atspi.RelationType.LABELLED_BY
              for t in (r.get_target(i) for i in range(r.get_n_targets()))]
    check.expect("the rating group's label", [name(t) for t in labels], ["Rate the Day:"])
    options = children(group)
    check.expect("the rating group's options", [(role(o), name(o)) for o in options],
                 [("radio button", n) for n in ["Very Good", "Good", "Average", "Bad", "Very Bad"]])
    check.expect("the options' places in the group", [o.get_index_in_parent() for o in options], list(range(5)))
    check.expect("the options' actions", [action_names(o)[0] for o in options], ["Toggle"] * 5)
    check.expect("the option checked", [name(o) for o in options
                                        if o.get_state_set().contains(Atspi.StateType.CHECKED)], ["Very Good"])

    # Typed into through the bus, then read as a screen reader that is behind reads it: at the offsets of
    # the longer text it had, after Previous has put the shorter text of the entry before in its place. The
    # program answers within the text it holds now and warns of nothing (accessibility.sh reads its
    # standard error).
    box = text_box[0]
    more = " Typed through the bus, and a good deal longer."
    box.insert_text(box.get_character_count(), more, len(more))
    typed = box.get_text(0, -1)
    check.expect("the text box after typing", typed, f"Entry {count}.{more}")
    stale = [len(typed) - 1, len(typed), len(typed) + 5]

    # Moving to another entry is heard: the entry's number, weekday and date, and each status panel that
    # changes says its new text.
    previous = f" {count - 1}/ {count}"
    session.names_heard.clear()
    command(check, session, "Previous", lambda: press(find(journal, "push button", "<<< Go to previous entry")),
            f"Entry {count - 1} of {count}, Monday, March 0{count - 1}, 2026, rated Very Bad", (count - 1, count - 2))
    wait_panels(journal, previous)
    # The calls Orca makes, which the binding calls deprecated.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        for offset in stale:
            box.get_text(0, offset)
            box.get_text(offset, offset + 3)
            for boundary in (Atspi.TextBoundaryType.CHAR, Atspi.TextBoundaryType.WORD_START,
                             Atspi.TextBoundaryType.SENTENCE_START, Atspi.TextBoundaryType.LINE_START):
                box.get_text_at_offset(offset, boundary)
                box.get_text_before_offset(offset, boundary)
                box.get_text_after_offset(offset, boundary)
            box.get_character_extents(offset, Atspi.CoordType.SCREEN)
            box.get_text_attributes(offset)
            box.set_caret_offset(offset)
    check.expect("the text box read at the old offsets", box.get_text(0, -1), f"Entry {count - 1}.")
    wait_for(f"the name \"{previous}\" to be announced", lambda: ("label", previous) in session.names_heard)
    check.expect("status panel 1 announced after Previous", ("label", previous) in session.names_heard, True)
    session.names_heard.clear()
    command(check, session, "Next", lambda: press(find(journal, "push button", "Go to next entry >>>")),
            f"Entry {count} of {count}, Monday, March 0{count}, 2026, rated Very Good", (count - 1, count - 1))
    panels = wait_panels(journal, position)
    check.expect("status panel 1 after Next", panels[0], ("label", position))
    wait_for(f"the name \"{position}\" to be announced", lambda: ("label", position) in session.names_heard)
    check.expect("status panel 1 announced after Next", ("label", position) in session.names_heard, True)

    session.announced.clear()
    press(find(journal, "push button", "Life-Graph"))
    graph = session.graph_window()
    check.expect("the graph window's role", role(graph), "frame")
    check.expect("the graph window's name", name(graph), "Wendle Journal 95 - Life-Graph")
    labels = [name(n) for n in walk(graph) if role(n) == "label"]
    check.expect("the graph window's labels", labels, GRAPH_LABELS)
    expected_total = int(os.environ["A11Y_RATING_TOTAL"])
    check.expect("the graph bar's minimum, maximum and value", bar_numbers(graph),
                 [(0, 5 * count - 1, expected_total - 1)])
    # The total in words, on the bar and said as the window appears; the scale's words label the bar.
    result = f"{expected_total} on a scale from 1 to {5 * count}, nearest {os.environ['A11Y_RATING_WORD']}"
    graph_bar = [n for n in walk(graph) if role(n) == "progress bar"][0]
    check.expect("the graph bar's description", graph_bar.get_description(), result)
    wait_for("the graph's result to be said", lambda: result in session.announced)
    check.expect("said as the graph window appears", result in session.announced, True)
    scale = sorted(name(t) for r in graph_bar.get_relation_set()
                   if r.get_relation_type() == Atspi.RelationType.LABELLED_BY
                   for t in (r.get_target(i) for i in range(r.get_n_targets())))
    check.expect("the graph bar's labels", scale, sorted(GRAPH_LABELS[1:]))
    press(find(graph, "push button", "Exit Graph"))
    journal = session.journal_window(position)

    # A search that finds: entry 2, whose text alone holds the words.
    def search():
        press(find(journal, "push button", "Search entries"))
        answer_dialog(session, "dialog", "Search", "OK", "entry 2")
    command(check, session, "a search that finds", search, f"Entry 2 of {count}, Monday, March 02, 2026, rated Good",
            (count - 1, 1))

    # Delete, answered Yes: the entry that followed takes its number.
    def delete():
        press(find(journal, "push button", "Delete entry"))
        answer_dialog(session, "alert", "Wendle Journal 95", "Yes")
    command(check, session, "Delete", delete, f"Entry 2 of {count - 1}, Monday, March 03, 2026, rated Average",
            (count - 2, 1))
    wait_for("a record less in entries.dat", lambda: journal_entries(folder) == count - 1)

    # New Entry, stamped today, at the end.
    today = [datetime.date.today()]
    def add():
        press(find(journal, "push button", "New entry"))
        today.append(datetime.date.today())
    stamps = {f"Entry {count} of {count}, {WEEKDAYS[d.weekday()]}, {long_date(d)}, rated Average" for d in today}
    session.announced.clear()
    session.bar_values.clear()
    add()
    wait_for("the announcement of the new entry", lambda: bool(stamps & set(session.announced)))
    check.expect_in("announced after New Entry", session.announced[-1], sorted(stamps))
    added = f" {count}/ {count}"
    journal = session.journal_window(added)
    wait_for("a record more in entries.dat", lambda: journal_entries(folder) == count)
    check.expect("entries after the New Entry image's press action", journal_entries(folder), count)
    check.expect("status panel 1 after New Entry", wait_panels(journal, added)[0], ("label", added))
    check.expect("the position bar after New Entry", bar_numbers(journal), [(0, count - 1, count - 1)])

    press(find(journal, "push button", "Save and exit"))
    log(f"all {check.passed} checks passed")


def run_dump(pid):
    session = Session(pid)
    counts = {}
    title = session.title_window()
    counts["title window"] = dump(title, "title window")
    press(find(title, "push button", "OK"))
    journal = session.journal_window()
    # The status bar is filled before the window appears; give the bus a moment all the same.
    time.sleep(0.5)
    counts["journal window"] = dump(journal, "journal window")
    press(find(journal, "push button", "Life-Graph"))
    graph = session.graph_window()
    counts["graph window"] = dump(graph, "graph window")
    press(find(graph, "push button", "Exit Graph"))
    session.journal_window()
    each = ", ".join(f"{k} {v}" for k, v in counts.items())
    print(f"silent nodes: {each}, total {sum(counts.values())}")


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "check":
        run_checks(int(sys.argv[2]), sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "dump":
        run_dump(int(sys.argv[2]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    try:
        main()
    except Failed as failure:
        print(f"a11y: FAILED: {failure}", file=sys.stderr, flush=True)
        sys.exit(1)
