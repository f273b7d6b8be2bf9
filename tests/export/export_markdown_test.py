"""wendle-journal-export's Markdown, rendered back to HTML with python3-markdown: an entry's text comes
back as its own lines, each on a line of its own, in paragraphs, whatever Markdown would read into it
(headings, HTML, lists, quotes, rules, code); only the export's own title and entry headings are headings.

    export_markdown_test.py PROGRAM [unittest arguments]
"""
import html.parser
import os
import sys
import unittest

import markdown

from journal_fixture import Folder, decode, record, run

PROGRAM = None

# Each text as an entry holds it; line breaks CR LF.
TEXTS = [
    ("headings", "# Not a title\r\n## Entry 1: not ours\r\n###### six\r\n#hashtag"),
    ("setext underlines", "Looks like a heading\r\n===\r\nand another\r\n---"),
    ("HTML", "<b>bold?</b> <script>alert(1)</script>\r\n<div>a block</div>\r\n<!-- a comment -->\r\n"
             "&copy; &#169; &amp; Tom & Jerry"),
    ("list markers", "- milk\r\n+ eggs\r\n* bread\r\n1. first\r\n2) second\r\n1996. A good year."),
    ("quotes and rules", "> quoted\r\n***\r\n___\r\n- - -"),
    ("code", "    four spaces\r\n\tA tab\r\n```\r\nfenced\r\n```\r\n~~~\r\n`inline`"),
    ("inline", "*stars* _under_ **strong** [a link](http://example.org) ![img](x.png) back\\slash"),
    ("paragraphs", "First line\r\nsecond line\r\n\r\nA new paragraph\r\n   - indented marker"),
    ("every byte", decode(bytes(b for b in range(32, 256) if b != 0x7F and not 0x80 <= b <= 0x9F or b in
                                (0x80, 0x8A, 0x99)))),
]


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
            for name, text in TEXTS:
                with self.subTest(text=name):
                    folder.write("entries.dat", record("Friday", "March 01, 1996", text.encode("cp1252"), 5)
                                 + record("<i>Sat</i>", "# March 02, 1996", "", 0))
                    result = run(PROGRAM, "--folder", folder.path)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    page = Blocks()
                    page.feed(markdown.markdown(result.stdout.decode("utf-8")))
                    self.assertEqual(page.blocks, [("h1", "Wendle Journal"), ("h2", "Entry 1: Friday, March 01, 1996"),
                                                   ("p", "Rating: Very Good")]
                                     + [("p", p) for p in paragraphs(text)]
                                     + [("h2", "Entry 2: <i>Sat</i>, # March 02, 1996"), ("p", "Rating: none")])
                    self.assertEqual(sorted(set(page.tags)), sorted({"h1", "h2", "p"} | ({"br"} if page.breaks else set())))
                    # Each line of a paragraph is a line of its own on the page, not joined to the next.
                    self.assertEqual(page.breaks, sum(p.count("\n") for p in paragraphs(text)))
        finally:
            folder.close()


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
