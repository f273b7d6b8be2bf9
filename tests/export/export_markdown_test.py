"""wendle-journal-export's Markdown, rendered back to HTML by three renderers (python3-markdown plain and
with its extensions, markdown-it-py as CommonMark): an entry's text comes back as its own lines, each on a
line of its own, in paragraphs, whatever Markdown would read into it (headings, HTML, lists, quotes, rules,
code, tables, links, emphasis); only the export's own title and entry headings are headings.

    export_markdown_test.py PROGRAM [unittest arguments]
"""
import html.parser
import os
import sys
import unittest

import markdown
from markdown_it import MarkdownIt

from journal_fixture import Folder, decode, record, run

PROGRAM = None

# What Markdown reads as syntax, each planted in an entry (see planted): every line start that makes a
# block (after blanks too), and what makes structure within a line. Each must come back as its own text.
# Some only mean something to CommonMark (a list item breaks into a paragraph) or to the common
# extensions (tables, fenced code, definition lists, footnotes, attributes, struck text), which RENDERERS
# cover. Line breaks CR LF.
SYNTAX = [
    ("ATX headings", "# Not a title"), ("six hashes", "###### six"), ("hash without blank", "#hashtag"),
    ("our own heading", "## Entry 1: not ours"),
    ("setext ===", "==="), ("setext ---", "---"), ("setext after blanks", "   ====="),
    ("rule ***", "***"), ("rule ___", "___"), ("rule - - -", "- - -"),
    ("dash item", "- milk"), ("plus item", "+ eggs"), ("star item", "* bread"), ("plus alone", "+"),
    ("ordered item", "1. first"), ("ordered with paren", "2) second"), ("a year", "1996. A good year."),
    ("indented item", "   - indented marker"), ("quote", "> quoted"), ("quote without blank", ">quoted"),
    ("four blanks", "    four spaces"), ("eight blanks", "        eight"), ("a tab", "\tA tab"),
    ("blanks then a tab", "  \tcode"),
    ("backtick fence", "```"), ("fence with a language", "```python"), ("tilde fence", "~~~"),
    ("HTML block", "<div>a block</div>"), ("HTML comment", "<!-- a comment -->"), ("script", "<script>alert(1)</script>"),
    ("autolink", "<http://example.org>"),
    ("link definition", "[x]: http://example.org"), ("footnote definition", "[^1]: a note"),
    ("abbreviation", "*[HTML]: Hyper Text"), ("attributes", "{: .class #id }"),
    ("table", "| a | b |\r\n| --- | --- |\r\n| 1 | 2 |"), ("table without pipes", "a | b\r\n--- | ---"),
    ("aligned table", "a | b\r\n:-- | --:"), ("definition", "Term\r\n: its definition"),
    ("emphasis", "*stars* _under_ **strong** __strong__"), ("inline code", "`inline` ``two``"),
    ("links and images", "[a link](http://example.org) ![img](x.png) [ref][x]"),
    ("inline HTML", "<b>bold?</b> <i>it</i> a<br>b"), ("entities", "&copy; &#169; &amp; &#x41; Tom & Jerry"),
    ("backslashes", "back\\slash \\* ends in one\\"), ("struck", "a ~~struck~~ word"), ("braces", "{curly}"),
]


def planted(snippet):
    """The snippet wherever Markdown may read something into it: first in the entry, in a paragraph under
    a line and over one, last in a paragraph, first in a paragraph after a blank line, last in the entry."""
    return (f"{snippet}\r\nplain words\r\n{snippet}\r\nmore words\r\n{snippet}\r\n\r\n{snippet}\r\n"
            f"last words\r\n{snippet}")


# Whole texts as an entry holds them.
TEXTS = [(name, planted(snippet)) for name, snippet in SYNTAX] + [
    ("paragraphs", "First line\r\nsecond line\r\n\r\nA new paragraph\r\n   - indented marker"),
    ("a line of blanks is a blank line", "one\r\n        \r\ntwo\r\n\t\r\nthree"),
    ("every byte", decode(bytes(b for b in range(32, 256) if b != 0x7F and not 0x80 <= b <= 0x9F or b in
                                (0x80, 0x8A, 0x99)))),
]

# Day and date of entry 2 with what Markdown would read into a heading, and the heading as it must read.
HTML_HEADING = ("<i>Sat</i>", "# March 02, 1996", "Entry 2: <i>Sat</i>, # March 02, 1996")
HEADINGS = [
    ("heading with HTML and a hash", HTML_HEADING),
    ("heading ending in hashes", ("Sat #", "March 02, 1996 ##", "Entry 2: Sat #, March 02, 1996 ##")),
    ("heading with inline marks", ("&copy; *day*", "`date` [x](y) ~~z~~ {a}",
                                   "Entry 2: &copy; *day*, `date` [x](y) ~~z~~ {a}")),
]

# Each journal: the text of entry 1, and the day, date and heading of entry 2.
JOURNALS = [(name, text, HTML_HEADING) for name, text in TEXTS] + [(name, "words", h) for name, h in HEADINGS]

RENDERERS = {
    "Python-Markdown": markdown.markdown,
    "Python-Markdown with its extras": lambda text: markdown.markdown(text, extensions=["extra"]),
    "CommonMark with tables and struck text": MarkdownIt("commonmark").enable(["table", "strikethrough"]).render,
}


class Blocks(html.parser.HTMLParser):
    """The rendered page as its block elements: (tag, text), and every tag seen."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.blocks, self.tags, self._open, self.breaks = [], [], None, 0

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        self.breaks += tag == "br"
        if tag in ("h1", "h2", "p"):
            self._open = [tag, ""]

    def handle_endtag(self, tag):
        if self._open and tag == self._open[0]:
            # Blanks at the ends of a line are the browser's to fold; the lines are what counts.
            self.blocks.append((tag, "\n".join(line.strip() for line in self._open[1].split("\n"))))
            self._open = None

    def handle_data(self, data):
        if self._open:
            self._open[1] += data


def paragraphs(text):
    """The text's paragraphs as a reader sees them: lines without blanks at their ends, split at blank lines."""
    lines = [line.strip() for line in text.replace("\r\n", "\n").split("\n")]
    return [p for p in "\n".join(lines).split("\n\n") if p]


class MarkdownRendering(unittest.TestCase):
    def test_each_text_renders_as_its_own_lines(self):
        folder = Folder()
        try:
            for name, text, (day, date, heading) in JOURNALS:
                folder.write("entries.dat", record("Friday", "March 01, 1996", text.encode("cp1252"), 5)
                             + record(day, date, "", 0))
                result = run(PROGRAM, "--folder", folder.path)
                self.assertEqual(result.returncode, 0, result.stderr)
                for renderer, render in RENDERERS.items():
                    with self.subTest(text=name, renderer=renderer):
                        page = Blocks()
                        page.feed(render(result.stdout.decode("utf-8")))
                        self.assertEqual(page.blocks, [("h1", "Wendle Journal"), ("h2", "Entry 1: Friday, March 01, 1996"),
                                                       ("p", "Rating: Very Good")]
                                         + [("p", p) for p in paragraphs(text)]
                                         + [("h2", heading), ("p", "Rating: none")])
                        self.assertEqual(sorted(set(page.tags)), sorted({"h1", "h2", "p"} | ({"br"} if page.breaks else set())))
                        # Each line of a paragraph is a line of its own on the page, not joined to the next.
                        self.assertEqual(page.breaks, sum(p.count("\n") for p in paragraphs(text)))
        finally:
            folder.close()


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
