"""wendle-journal-export --format html and --format pdf: the HTML page read back by a strict parser of our
own and checked by HTML Tidy, the PDF's text read back with pdftotext, page by page, for every entry of the
journals of export_formats_test and a hostile one; the paper; the progress bar on the PDF's long run.

    export_pages_test.py PROGRAM [unittest arguments]
"""
import html.parser
import re
import subprocess
import sys
import unittest

import export_formats_test
from export_formats_test import JOURNALS, entry
from journal_fixture import Folder, demo_journal, read, record, run, run_on_terminal

PROGRAM = None

HOSTILE_TEXT = b"</h2><script>alert('x')</script> & &amp; \"quoted\" 'single' <b>bold</b> ]]> <!-- -->"
HOSTILE = ("hostile", record("</h2><script>", "& \"quoted\" 'x'", HOSTILE_TEXT, 2),
           [entry(1, "</h2><script>", "& \"quoted\" 'x'", 2, HOSTILE_TEXT.decode("cp1252"))], {})

CONTROLS = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\x7f-\x9f]")


def shown_text(text):
    """An entry's text as a page shows it: every line break one, control characters U+FFFD."""
    return CONTROLS.sub("\ufffd", text.replace("\r\n", "\n").replace("\r", "\n"))


def heading(e):
    line = f"Entry {e['number']}"
    if e["day"] or e["date"]:
        line += ": " + ", ".join(part for part in (e["day"], e["date"]) if part)
    return line.replace("\r\n", " ").replace("\r", " ").replace("\n", " ")


def rating_line(e):
    return "Rating: " + (e["rating_word"] or ("none" if e["rating"] is None else f"{e['rating']} (not on the scale)"))


class StrictPage(html.parser.HTMLParser):
    """Reads the export's page and fails on anything a well-formed page of ours would not hold: an element
    not closed or closed out of order, a script, an attribute with an event handler, text outside the body."""

    VOID = {"meta", "br"}
    ALLOWED = {"html", "head", "meta", "title", "style", "body", "main", "h1", "article", "h2", "time", "p", "div"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.doctype = None
        self.lang = None
        self.charset = None
        self.title = ""
        self.entries = []  # [heading, time's datetime, rating, text, article's aria-labelledby, h2 id]
        self.faults = []

    def handle_decl(self, decl):
        self.doctype = decl

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag not in self.ALLOWED:
            self.faults.append(f"element <{tag}>")
        if any(name.startswith("on") for name in attrs):
            self.faults.append(f"event attribute on <{tag}>")
        if tag == "html":
            self.lang = attrs.get("lang")
        elif tag == "meta" and "charset" in attrs:
            self.charset = attrs["charset"]
        elif tag == "article":
            self.entries.append(["", None, "", None, attrs.get("aria-labelledby"), None])
        elif tag == "h2" and self.entries:
            self.entries[-1][5] = attrs.get("id")
        elif tag == "time" and self.entries:
            self.entries[-1][1] = attrs.get("datetime")
        elif tag == "div" and self.entries:
            self.entries[-1][3] = ""
        if tag not in self.VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.faults.append(f"self-closed <{tag}/>")

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.faults.append(f"</{tag}> closes {self.stack[-1:] or 'nothing'}")
            return
        self.stack.pop()

    def handle_data(self, data):
        where = self.stack[-1] if self.stack else None
        if where in (None, "html", "head", "body", "main", "article") and data.strip():
            self.faults.append(f"text {data!r} in {where}")
        if where == "title":
            self.title += data
        elif self.entries and "h2" in self.stack:
            self.entries[-1][0] += data
        elif self.entries and where == "p":
            self.entries[-1][2] += data
        elif self.entries and where == "div":
            self.entries[-1][3] += data

    def handle_comment(self, data):
        self.faults.append(f"comment {data!r}")

    def handle_pi(self, data):
        self.faults.append(f"processing instruction {data!r}")


def pdf_pages_text(path, page_height):
    """The text of each page without its foot (the page's number), and the numbers at the feet."""
    pages = int(re.search(r"^Pages:\s+(\d+)$", subprocess.run(["pdfinfo", path], capture_output=True, text=True,
                                                              check=True).stdout, re.M).group(1))
    bodies, feet = [], []
    for page in range(1, pages + 1):
        def crop(y, h):
            return subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), "-x", "0", "-y", str(y), "-W",
                                   "700", "-H", str(h), "-enc", "UTF-8", path, "-"], capture_output=True,
                                  text=True, check=True).stdout
        foot = int(page_height - 72)  # the text ends 30 mm above the foot of the page; the number is below
        bodies.append(crop(0, foot))
        feet.append(crop(foot, 72).strip())
    return bodies, feet


def letters(text):
    """The text without its blanks (a line broken after "/" or "?" reads back with a blank there) and
    without the soft hyphen, which is drawn only where a line breaks at it."""
    return "".join(text.split()).replace("\xad", "")


class Pages(unittest.TestCase):
    def setUp(self):
        self.folder = Folder()

    def tearDown(self):
        self.folder.close()

    def export(self, *args):
        result = run(PROGRAM, "--folder", self.folder.path, *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        return result.stdout

    def test_html_reads_back_every_entry_and_passes_tidy(self):
        for name, data, entries, _ in JOURNALS + [HOSTILE]:
            with self.subTest(journal=name):
                self.folder.write("entries.dat", data)
                page = self.export("--format", "html").decode("utf-8")
                parser = StrictPage()
                parser.feed(page)
                parser.close()
                self.assertEqual(parser.faults, [])
                self.assertEqual(parser.stack, [])
                self.assertEqual((parser.doctype, parser.lang, parser.charset, parser.title),
                                 ("DOCTYPE html", "en", "utf-8", "Wendle Journal"))
                self.assertEqual(len(parser.entries), len(entries))
                for (shown, datetime, rating, text, labelled_by, anchor), e in zip(parser.entries, entries):
                    self.assertEqual(shown, shown_text(heading(e)))
                    self.assertEqual(datetime, e["iso_date"])
                    self.assertEqual(rating, rating_line(e))
                    self.assertEqual(text, shown_text(e["text"]) if e["text"] else None)
                    self.assertEqual(labelled_by, anchor, "each article is named by its heading")
                out = self.folder.file("page.html")
                with open(out, "w", encoding="utf-8") as f:
                    f.write(page)
                tidy = subprocess.run(["tidy", "-q", "-e", out], capture_output=True, text=True)
                self.assertEqual((tidy.returncode, tidy.stdout + tidy.stderr), (0, ""))

    def test_pdf_reads_back_every_entry_on_numbered_pages(self):
        long_text = " ".join(f"word{n}" for n in range(700)).encode()  # runs over more than one page
        journals = JOURNALS + [HOSTILE, ("long entries", record("Monday", "March 04, 1996", long_text, 4) * 3,
                                         [entry(n, "Monday", "March 04, 1996", 4, long_text.decode(), "1996-03-04")
                                          for n in (1, 2, 3)], {})]
        for name, data, entries, _ in journals:
            with self.subTest(journal=name):
                self.folder.write("entries.dat", data)
                out = self.folder.file("journal.pdf")
                self.export("--format", "pdf", "--paper", "a4", "-o", out)
                bodies, feet = pdf_pages_text(out, 842)
                self.assertEqual(feet, [str(n) for n in range(1, len(bodies) + 1)])
                expected = "".join(heading(e) + " " + rating_line(e) + " " + shown_text(e["text"]) + " "
                                   for e in entries)
                self.assertEqual(letters("".join(bodies)), letters(expected))
                if name == "long entries":
                    self.assertGreater(len(bodies), 3)

    def test_pdf_paper_from_the_option_or_the_locale(self):
        self.folder.write("entries.dat", demo_journal())
        out = self.folder.file("journal.pdf")
        for args, env, size in ((["--paper", "letter"], {}, "612 x 792"), (["--paper", "a4"], {}, "595.276 x 841.89"),
                                # The C locale's paper is A4; the test's locale is fixed.
                                ([], {"LC_ALL": "C"}, "595.276 x 841.89")):
            with self.subTest(args=args):
                result = run(PROGRAM, "--folder", self.folder.path, "--format", "pdf", "-o", out, *args, env=env)
                self.assertEqual(result.returncode, 0, result.stderr)
                info = subprocess.run(["pdfinfo", out], capture_output=True, text=True, check=True).stdout
                self.assertRegex(info, rf"Page size:\s+{re.escape(size)} pts")
        for args, message in ((["--paper", "a5", "--format", "pdf"], 'unknown paper "a5" \\(a4 or letter\\)'),
                              (["--paper", "a4"], "--paper is for --format pdf")):
            result = run(PROGRAM, "--folder", self.folder.path, *args)
            self.assertEqual((result.returncode, result.stdout), (2, b""))
            self.assertRegex(result.stderr.decode(), f"^wendle-journal-export: {message}; see --help\n$")

    def test_pdf_shows_the_progress_bar_and_a_full_disk_is_told(self):
        self.folder.write("entries.dat", demo_journal() * 100)
        out = self.folder.file("journal.pdf")
        status, seen = run_on_terminal(
            [PROGRAM, "--folder", self.folder.path, "--format", "pdf", "-o", out],
            env={"WENDLE_EXPORT_PROGRESS_DELAY_MS": "0"},
        )
        self.assertEqual(status, 0, seen)
        self.assertIn(b"/700 entries", seen)
        self.assertEqual(read(out, binary=True)[:5], b"%PDF-")
        result = run(PROGRAM, "--folder", self.folder.path, "--format", "pdf", "-o", "/dev/full")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"wendle-journal-export: cannot write /dev/full: No space left on device\n")


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    export_formats_test.PROGRAM = PROGRAM
    unittest.main()
