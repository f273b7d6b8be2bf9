"""wendle-journal-export on a table of journals: each format's output whole for the small ones, the JSON
parsed back and the CSV read back for all of them; what it leaves of the folder; bad input; --check.

    export_formats_test.py PROGRAM MAN_PAGE [unittest arguments]
"""
import csv
import fcntl
import io
import json
import os
import struct
import sys
import unittest
import zlib

from journal_fixture import DEMO, Folder, decode, demo_journal, read, record, run, run_on_terminal

PROGRAM = None

ALL_BYTES = bytes(range(256))
BREAKS_TEXT = b"  one\r\ntwo\rthree\nfour, \"five\"  "


RATING_WORDS = {1: "Very Bad", 2: "Bad", 3: "Average", 4: "Good", 5: "Very Good"}


# An entry as JSON gives it: the rating as its number (None for no rating) and its word where it is on the
# scale; iso_date where the date text is a stamp of the program.
def entry(number, day="", date="", rating=None, text="", iso=None):
    return {"number": number, "day": day, "date": date, "iso_date": iso, "rating": rating,
            "rating_word": RATING_WORDS.get(rating), "text": text}


DEMO_ISO = ["1996-02-26", "1996-02-28", "1996-02-29", "1996-03-01", "1996-03-02", "1996-03-03", "1996-03-05"]


def demo_entries():
    return [entry(n, day, date, rating, text.replace("\r\n", "\n"), iso)
            for n, ((day, date, text, rating), iso) in enumerate(zip(DEMO, DEMO_ISO), 1)]


# name, bytes of entries.dat, the entries as JSON gives them, and the whole output of the formats checked
# whole. In Markdown and text every line break (CR LF, lone CR, lone LF) is one LF; JSON and CSV keep a
# lone CR.
JOURNALS = [
    ("demo", demo_journal(), demo_entries(), {}),
    # Markdown escapes some of these: MarkdownRendering reads it back.
    ("every byte", record(text=ALL_BYTES), [entry(1, text=decode(ALL_BYTES))], {
        "text": "Entry 1\nRating: none\n\n" + decode(ALL_BYTES).replace("\r", "\n") + "\n",
    }),
    ("line breaks", record("Friday", "March 01, 1996", BREAKS_TEXT, 5),
     [entry(1, "Friday", "March 01, 1996", 5, 'one\ntwo\rthree\nfour, "five"', "1996-03-01")], {
        "markdown": "# Wendle Journal\n\n## Entry 1: Friday, March 01, 1996\n\nRating: Very Good\n\n"
                    'one  \ntwo  \nthree  \nfour, "five"\n',
        "text": 'Entry 1\nFriday, March 01, 1996\nRating: Very Good\n\none\ntwo\nthree\nfour, "five"\n',
        "json": '[\n{"number": 1, "day": "Friday", "date": "March 01, 1996", "iso_date": "1996-03-01", "rating": 5, '
                '"rating_word": "Very Good", "text": "one\\ntwo\\rthree\\nfour, \\"five\\""}\n]\n',
        "csv": '\ufeffnumber,day,date,iso_date,rating,rating_word,text\r\n'
               '1,Friday,"March 01, 1996",1996-03-01,5,Very Good,"one\ntwo\rthree\nfour, ""five"""\r\n',
    }),
    ("ratings", record("Monday", "", "a", -1) + record("", "March 02, 1996", "", 0) + record(rating=5)
     + record("Sunday", "March 03, 1996", "\x80 caf\xe9".encode("latin-1"), 7),
     [entry(1, "Monday", "", -1, "a"), entry(2, "", "March 02, 1996", None, iso="1996-03-02"), entry(3, rating=5),
      entry(4, "Sunday", "March 03, 1996", 7, "\u20ac caf\u00e9", "1996-03-03")], {
        "markdown": "# Wendle Journal\n"
                    "\n## Entry 1: Monday\n\nRating: -1 (not on the scale)\n\na\n"
                    "\n## Entry 2: March 02, 1996\n\nRating: none\n"
                    "\n## Entry 3\n\nRating: Very Good\n"
                    "\n## Entry 4: Sunday, March 03, 1996\n\nRating: 7 (not on the scale)\n\n\u20ac caf\u00e9\n",
        "text": "Entry 1\nMonday\nRating: -1 (not on the scale)\n\na\n"
                "\nEntry 2\nMarch 02, 1996\nRating: none\n"
                "\nEntry 3\nRating: Very Good\n"
                "\nEntry 4\nSunday, March 03, 1996\nRating: 7 (not on the scale)\n\n\u20ac caf\u00e9\n",
        "json": '[\n{"number": 1, "day": "Monday", "date": "", "iso_date": null, "rating": -1, "rating_word": null, "text": "a"},\n'
                '{"number": 2, "day": "", "date": "March 02, 1996", "iso_date": "1996-03-02", "rating": null, '
                '"rating_word": null, "text": ""},\n'
                '{"number": 3, "day": "", "date": "", "iso_date": null, "rating": 5, "rating_word": "Very Good", "text": ""},\n'
                '{"number": 4, "day": "Sunday", "date": "March 03, 1996", "iso_date": "1996-03-03", "rating": 7, '
                '"rating_word": null, "text": "\u20ac caf\u00e9"}\n]\n',
        "csv": "\ufeffnumber,day,date,iso_date,rating,rating_word,text\r\n1,Monday,,,-1,,a\r\n"
               "2,,\"March 02, 1996\",1996-03-02,,,\r\n3,,,,5,Very Good,\r\n"
               "4,Sunday,\"March 03, 1996\",1996-03-03,7,,\u20ac caf\u00e9\r\n",
    }),
    # The date of a stamp in any language the program stamps, and no date where the text tells none. A name
    # that is November in Polish and October in Croatian goes by the weekday; a day the month has not and
    # other forms are no date.
    ("dates", b"".join(record(day, date, "", rating) for day, date, _, rating in [
        ("Donnerstag", "M\u00e4rz 05, 2026", "", 1), ("jeudi", "mars 05, 2026", "", 2),
        ("ctvrtek", "brezna 05, 2026", "", 3), ("dijous", "de mar\u00e7 05, 2026", "", 4),
        ("Thursday", "MARCH 05, 2026", "", 5), ("czwartek", "listopada 05, 2026", "", 0),
        ("ponedjeljak", "listopada 05, 2026", "", 0), ("", "listopada 05, 2026", "", 0),
        ("", "February 30, 2026", "", 0), ("", "2026-03-05", "", 0), ("", "05.03.2026", "", 0),
        ("", "Smarch 05, 2026", "", 0)]),
     [entry(1, "Donnerstag", "M\u00e4rz 05, 2026", 1, iso="2026-03-05"),
      entry(2, "jeudi", "mars 05, 2026", 2, iso="2026-03-05"),
      entry(3, "ctvrtek", "brezna 05, 2026", 3, iso="2026-03-05"),
      entry(4, "dijous", "de mar\u00e7 05, 2026", 4, iso="2026-03-05"),
      entry(5, "Thursday", "MARCH 05, 2026", 5, iso="2026-03-05"),
      entry(6, "czwartek", "listopada 05, 2026", iso="2026-11-05"),
      entry(7, "ponedjeljak", "listopada 05, 2026", iso="2026-10-05"), entry(8, date="listopada 05, 2026"),
      entry(9, date="February 30, 2026"), entry(10, date="2026-03-05"), entry(11, date="05.03.2026"),
      entry(12, date="Smarch 05, 2026")], {}),
    # More than half a record counts as an entry, read from the bytes present: the rating is cut off.
    ("last record in part", record("Monday", "March 04, 1996", "whole", 3)
     + record("Tuesday", "March 05, 1996", "cut here", 2)[:4000],
     [entry(1, "Monday", "March 04, 1996", 3, "whole", "1996-03-04"),
      entry(2, "Tuesday", "March 05, 1996", None, "cut here", "1996-03-05")], {
        "markdown": "# Wendle Journal\n\n## Entry 1: Monday, March 04, 1996\n\nRating: Average\n\nwhole\n"
                    "\n## Entry 2: Tuesday, March 05, 1996\n\nRating: none\n\ncut here\n",
    }),
    # Less than half a record is no entry.
    ("uncounted tail", record("Monday", "March 04, 1996", "whole", 3) + b"x" * 3000,
     [entry(1, "Monday", "March 04, 1996", 3, "whole", "1996-03-04")], {
        "text": "Entry 1\nMonday, March 04, 1996\nRating: Average\n\nwhole\n",
    }),
    # The program's journal always has an entry 1: an empty file is that blank entry.
    ("empty", b"", [entry(1)], {
        "markdown": "# Wendle Journal\n\n## Entry 1\n\nRating: none\n",
        "text": "Entry 1\nRating: none\n",
        "json": '[\n{"number": 1, "day": "", "date": "", "iso_date": null, "rating": null, "rating_word": null, "text": ""}\n]\n',
        "csv": "\ufeffnumber,day,date,iso_date,rating,rating_word,text\r\n1,,,,,,\r\n",
    }),
]


def csv_row(e):
    return [str(e["number"]), e["day"], e["date"]] + ["" if e[k] is None else str(e[k]) for k in
                                                       ("iso_date", "rating", "rating_word")] + [e["text"]]


class Formats(unittest.TestCase):
    def setUp(self):
        self.folder = Folder()

    def tearDown(self):
        self.folder.close()

    def export(self, *args, **kwargs):
        result = run(PROGRAM, "--folder", self.folder.path, *args, **kwargs)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        return result.stdout.decode("utf-8")  # strict: every output is valid UTF-8

    def test_each_journal_in_each_format(self):
        for name, data, entries, whole in JOURNALS:
            with self.subTest(journal=name):
                self.folder.write("entries.dat", data)
                before = self.folder.snapshot()
                outputs = {f: self.export("--format", f) for f in ("markdown", "text", "json", "csv")}
                self.assertEqual(self.export(), outputs["markdown"], "markdown is the default")
                for form, expected in whole.items():
                    self.assertEqual(outputs[form], expected, form)
                self.assertEqual(json.loads(outputs["json"]), entries)
                # UTF-8 with its byte-order mark, for spreadsheets.
                self.assertEqual(outputs["csv"][:1], "\ufeff")
                rows = list(csv.reader(io.StringIO(outputs["csv"][1:], newline=""), strict=True))
                self.assertEqual(rows, [["number", "day", "date", "iso_date", "rating", "rating_word", "text"]]
                                 + [csv_row(e) for e in entries])
                self.assertEqual(outputs["markdown"].count("\n## Entry "), len(entries))
                self.assertEqual(self.folder.snapshot(), before, "the export changed the journal's folder")

    def test_output_file_is_private_and_replaces_only_when_whole(self):
        self.folder.write("entries.dat", demo_journal())
        out = os.path.join(self.folder.path, "journal.json")
        with open(out, "w") as f:
            f.write("an older export")
        self.assertEqual(self.export("--format", "json", "-o", out), "")
        with open(out) as f:
            self.assertEqual(json.load(f), demo_entries())
        self.assertEqual(os.stat(out).st_mode & 0o777, 0o600)
        # A failed export (here: the journal is gone) leaves the file that stood there as it was.
        os.replace(out, out + ".kept")
        with open(out, "w") as f:
            f.write("an older export")
        os.unlink(self.folder.file("entries.dat"))
        result = run(PROGRAM, "--folder", self.folder.path, "--output", out)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(read(out), "an older export")
        self.assertEqual(sorted(os.listdir(self.folder.path)), ["journal.json", "journal.json.kept"])

    def test_output_onto_the_journal_is_refused(self):
        self.folder.write("entries.dat", demo_journal())
        before = self.folder.snapshot()
        for name in ("entries.dat", "password.dat", "entries.tmp"):
            result = run(PROGRAM, "--folder", self.folder.path, "-o", self.folder.file(name))
            self.assertEqual(result.returncode, 1, name)
            self.assertIn(b"will not write over the journal's own file", result.stderr)
        self.assertEqual(self.folder.snapshot(), before)

    def test_default_folder_is_the_launchers(self):
        home = Folder()
        try:
            journal = os.path.join(home.path, ".local", "share", "wendle-journal")
            os.makedirs(journal)
            with open(os.path.join(journal, "entries.dat"), "wb") as f:
                f.write(record("Monday", "", "from HOME", 1))
            for data_home in (None, "", "relative/data"):
                env = {"HOME": home.path}
                if data_home is not None:
                    env["XDG_DATA_HOME"] = data_home
                result = run(PROGRAM, "--format", "text", env=env)
                self.assertEqual(result.stdout, b"Entry 1\nMonday\nRating: Very Bad\n\nfrom HOME\n", data_home)
            self.folder.write("entries.dat", record("Tuesday", "", "from XDG", 2))
            os.mkdir(self.folder.file("wendle-journal"))
            os.replace(self.folder.file("entries.dat"), self.folder.file("wendle-journal/entries.dat"))
            result = run(PROGRAM, "--format", "text", env={"HOME": home.path, "XDG_DATA_HOME": self.folder.path})
            self.assertEqual(result.stdout, b"Entry 1\nTuesday\nRating: Bad\n\nfrom XDG\n")
        finally:
            home.close()

    def test_journal_open_in_the_program_is_read_with_one_line(self):
        self.folder.write("entries.dat", demo_journal())
        alone = self.export("--format", "json")
        # The program holds an exclusive lock on the folder itself while its journal window runs.
        fd = os.open(self.folder.path, os.O_RDONLY | os.O_DIRECTORY)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX)
            result = run(PROGRAM, "--folder", self.folder.path, "--format", "json")
            self.assertEqual(result.returncode, 0)
            self.assertEqual(result.stdout.decode(), alone)
            self.assertEqual(result.stderr.decode().splitlines(), [
                "wendle-journal-export: the journal is open in Wendle Journal; text typed there and not yet "
                "stored is not in this export"])
            # And the export did not take the lock from the program, nor leave one of its own.
            fcntl.flock(fd, fcntl.LOCK_UN)
        finally:
            os.close(fd)

    def test_scratch_copy_alone_is_read_as_the_journal(self):
        self.folder.write("entries.tmp", demo_journal())
        result = run(PROGRAM, "--folder", self.folder.path, "--format", "json")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(json.loads(result.stdout), demo_entries())
        self.assertIn(b"reading entries.tmp", result.stderr)
        self.assertEqual(os.listdir(self.folder.path), ["entries.tmp"])

    def test_progress_bar_only_on_a_terminal_and_not_when_quiet(self):
        self.folder.write("entries.dat", demo_journal() * 100)
        out = self.folder.file("out.md")
        for quiet in (False, True):
            args = [PROGRAM, "--folder", self.folder.path, "-o", out] + (["--quiet"] if quiet else [])
            status, seen = run_on_terminal(args, env={"WENDLE_EXPORT_PROGRESS_DELAY_MS": "0"})
            self.assertEqual(status, 0, seen)
            if quiet:
                self.assertEqual(seen, b"")
            else:
                self.assertIn(b"reading the journal [", seen)
                self.assertIn(b"/700 entries", seen)
                self.assertTrue(seen.endswith(b"\r"), "the bar is wiped at the end")
            self.assertEqual(read(out).count("\n## Entry "), 700)


class BadInput(unittest.TestCase):
    def setUp(self):
        self.folder = Folder()

    def tearDown(self):
        self.folder.close()

    def assertFails(self, args, message, status=1):
        result = run(PROGRAM, *args)
        self.assertEqual(result.returncode, status, result.stderr)
        self.assertEqual(result.stdout, b"")
        lines = result.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], "^wendle-journal-export: " + message)

    def test_each_fault_is_one_line_naming_the_file_and_the_reason(self):
        missing = self.folder.file("no-such-folder")
        self.assertFails(["--folder", missing], f"cannot open the journal's folder {missing}: No such file or directory$")
        self.folder.write("plain", b"")
        plain = self.folder.file("plain")
        self.assertFails(["--folder", plain], f"cannot open the journal's folder {plain}: Not a directory$")
        journal = self.folder.file("entries.dat")
        self.assertFails(["--folder", self.folder.path], f"cannot open {journal}: No such file or directory$")
        os.mkdir(journal)
        self.assertFails(["--folder", self.folder.path], f"cannot read {journal}: Is a directory$")
        os.rmdir(journal)
        os.mkfifo(journal)  # a pipe would block a reader for ever
        self.assertFails(["--folder", self.folder.path], f"cannot read {journal}: not a plain file$")
        os.unlink(journal)
        self.folder.write("entries.dat", demo_journal())
        out = self.folder.file("no-such-folder/out.md")
        self.assertFails(["--folder", self.folder.path, "-o", out], f"cannot create {out}: No such file or directory$")
        # A write that fails is told whether it is the last or one of many handed to the writing thread.
        for entries in (demo_journal(), demo_journal() * 1000):
            self.folder.write("entries.dat", entries)
            self.assertFails(["--folder", self.folder.path, "-o", "/dev/full"],
                             "cannot write /dev/full: No space left on device$")
        if os.geteuid() != 0:  # root reads any file
            os.chmod(journal, 0)
            self.assertFails(["--folder", self.folder.path], f"cannot open {journal}: Permission denied$")

    def test_usage(self):
        self.assertFails(["--format", "xml"], 'unknown format "xml" \\(markdown, text, json, csv, html or pdf\\); see --help$', 2)
        self.assertFails(["--frobnicate"], 'unknown argument "--frobnicate"; see --help$', 2)
        self.assertFails(["--folder"], "option --folder needs a value; see --help$", 2)
        # --help and --version answer on standard output and read no journal, even with other options.
        for args in (["--help"], ["-h"], ["--folder", self.folder.file("none"), "--help"]):
            result = run(PROGRAM, *args)
            self.assertEqual((result.returncode, result.stderr), (0, b""), args)
            lines = result.stdout.decode().splitlines()
            self.assertEqual(lines[0], "Usage: wendle-journal-export [OPTION]...")
            for option in ("--folder DIR", "--format FORMAT", "--paper PAPER", "--password-stdin", "--check", "--help", "--version"):
                self.assertTrue(any(line.lstrip().startswith(option) or f", {option}" in line for line in lines), option)
        result = run(PROGRAM, "--version")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        lines = result.stdout.decode().splitlines()
        self.assertRegex(lines[0], r"^wendle-journal-export \(Wendle Journal\) \d+\.\d+\.\d+$")
        self.assertIn("Copyright (c) 2026 the Wendle Journal developers", lines)
        self.assertTrue(any("MIT" in line for line in lines), lines)

    def test_man_page_renders(self):
        result = run("man", "--warnings", "-l", MAN_PAGE, env={"MANWIDTH": "80", "MAN_KEEP_FORMATTING": ""})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        text = result.stdout.decode()
        for heading in ("NAME", "SYNOPSIS", "OPTIONS", "PASSWORD", "EXIT STATUS"):
            self.assertIn(heading, text)
        # Every option of --help is in the page too.
        for option in ("--folder", "--output", "--format", "--password-stdin", "--check", "--quiet", "--help", "--version"):
            self.assertIn(option.replace("-", "\u2010"), text.replace("-", "\u2010"), option)


class Check(unittest.TestCase):
    def setUp(self):
        self.folder = Folder()

    def tearDown(self):
        self.folder.close()

    def check(self):
        before = self.folder.snapshot()
        result = run(PROGRAM, "--folder", self.folder.path, "--check")
        self.assertEqual(self.folder.snapshot(), before, "--check changed the folder")
        return result.returncode, result.stdout.decode().splitlines()[1:]

    def test_a_sound_journal(self):
        self.folder.write("entries.dat", demo_journal())
        self.assertEqual(self.check(), (0, ["entries.dat: 42399 bytes, 7 entries", "nothing odd found"]))
        self.folder.write("entries.dat", b"")
        self.assertEqual(self.check(), (0, ["entries.dat: empty; the journal holds only its blank entry 1",
                                            "nothing odd found"]))

    def test_each_oddity(self):
        whole = record("Monday", "March 04, 1996", "whole", 3)

        def redo(marker, n=1, inode=None):
            # A redo record of the one-record layout for entry n: marker, record number, offset, the
            # journal's inode, the record, CRC-32. Made once entries.dat is there, for its inode.
            def make(folder):
                number = os.stat(folder.file("entries.dat")).st_ino if inode is None else inode
                head = marker + struct.pack("<iqQ", n, (n - 1) * 6057, number) + whole
                return head + struct.pack("<I", zlib.crc32(head))
            return make

        removed = "; the program removes it at its next start and leaves entries.dat as it is"

        cases = [
            ("last record in part", {"entries.dat": whole + whole[:4000]}, [
                "entries.dat: 10057 bytes, 2 entries",
                "entries.dat: the last entry, entry 2, is held only in part (4000 of 6057 bytes); the program "
                "reads the rest as blanks and writes the record back whole when it shows it"]),
            ("uncounted tail", {"entries.dat": whole + b"x" * 100}, [
                "entries.dat: 6157 bytes, 1 entry",
                "entries.dat: the last 100 bytes are less than half a record and are not counted as an entry; "
                "the program leaves them until a new entry is written over them"]),
            ("ratings", {"entries.dat": record(rating=-1) + record(rating=0) + record(rating=5) + record(rating=7)}, [
                "entries.dat: 24228 bytes, 4 entries",
                "entry 1: rating -1 is outside 0 to 5; the program treats it as no rating",
                "entry 4: rating 7 is outside 0 to 5; the program treats it as no rating"]),
            ("many ratings", {"entries.dat": record(rating=9) * 12}, [
                "entries.dat: 72684 bytes, 12 entries"]
                + [f"entry {n}: rating 9 is outside 0 to 5; the program treats it as no rating" for n in range(1, 11)]
                + ["and 2 more entries with a rating outside 0 to 5"]),
            ("leftover entries.tmp", {"entries.dat": whole, "entries.tmp": whole[:100]}, [
                "entries.tmp: present (100 bytes): a deletion was cut off; entries.dat holds the journal as it "
                "was before it, and the next deletion removes entries.tmp",
                "entries.dat: 6057 bytes, 1 entry"]),
            ("only entries.tmp", {"entries.tmp": whole}, [
                "entries.dat: missing, and entries.tmp present: a deletion was cut off after removing the old "
                "journal; the program takes entries.tmp as the journal at its next start",
                "entries.tmp: 6057 bytes, 1 entry"]),
            ("no journal", {}, ["entries.dat: missing; the program would start an empty journal here"]),
            ("redo file", {"entries.dat": whole, "entries.redo": redo(b"WJREDO01")}, [
                "entries.dat: 6057 bytes, 1 entry",
                "entries.redo: present: a write of entry 1 was cut off; the program finishes it at its next start"]),
            # What the start will not replay, --check does not promise.
            ("redo file of a replaced journal", {"entries.dat": whole, "entries.redo": redo(b"WJREDO01", inode=0)}, [
                "entries.dat: 6057 bytes, 1 entry",
                "entries.redo: present: a write of entry 1 was cut off, but in a journal file that has been "
                "replaced since" + removed]),
            ("redo file past the end", {"entries.dat": whole, "entries.redo": redo(b"WJREDO01", n=3)}, [
                "entries.dat: 6057 bytes, 1 entry",
                "entries.redo: present: a write of entry 3 was cut off, but entry 3 would lie beyond the end of "
                "entries.dat (6057 bytes), which that write could not have left (a backup restored since?)"
                + removed]),
            ("redo file that is a link", {"entries.dat": whole,
                                          "entries.redo": lambda folder: os.symlink("/etc/passwd", folder.file("entries.redo"))}, [
                "entries.dat: 6057 bytes, 1 entry",
                "entries.redo: it is a symbolic link, not a regular file; the program reads and writes nothing "
                "through it, and does not start until it is removed"]),
        ]
        for name, files, lines in cases:
            with self.subTest(case=name):
                for f in os.listdir(self.folder.path):
                    os.unlink(self.folder.file(f))
                for f, data in files.items():
                    if not callable(data):
                        self.folder.write(f, data)
                for f, data in files.items():
                    if callable(data):
                        made = data(self.folder)
                        if made is not None:
                            self.folder.write(f, made)
                odd = len(lines) - sum(1 for line in lines if " bytes, " in line)
                self.assertEqual(self.check(), (3, lines + [f"{odd} thing{'s' if odd > 1 else ''} odd found"]))
        # The program keeps its redo file, spent, while it runs; a spent or torn one is nothing odd.
        for name, cut, line in (
                ("spent", lambda r: b"\0" * 8 + r[8:], "entries.redo: present, holding no write to finish"),
                ("torn", lambda r: r[:3000], "entries.redo: present, holding a write cut off before it was whole, "
                                             "so before entries.dat was touched")):
            with self.subTest(case="redo file " + name):
                for f in os.listdir(self.folder.path):
                    os.unlink(self.folder.file(f))
                self.folder.write("entries.dat", whole)
                self.folder.write("entries.redo", cut(redo(b"WJREDO01")(self.folder)))
                self.assertEqual(self.check(), (0, ["entries.dat: 6057 bytes, 1 entry", line + removed,
                                                    "nothing odd found"]))


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    MAN_PAGE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
