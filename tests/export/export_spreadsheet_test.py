"""wendle-journal-export's CSV as a spreadsheet opens it: the bytes of the byte-order mark and of the guard
against formulas checked as they are written, then the file opened in LibreOffice Calc (headless, converted
to a flat OpenDocument spreadsheet) and every cell read back: each text is a text cell, never a formula.

    export_spreadsheet_test.py PROGRAM SOFFICE [unittest arguments]
"""
import json
import os
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

from journal_fixture import Folder, record, run

PROGRAM = None
SOFFICE = None

BOM = b"\xef\xbb\xbf"

# name, (day, date, text) as the entry holds them, the CSV record written for it (entry number N, no
# rating), and the day, date and text cells as the spreadsheet shows them. A cell that starts with "=",
# "+", "-", "@", a tab or a carriage return has an apostrophe in front, inside the quotes where the field
# is quoted; a spreadsheet shows the apostrophe and reads the cell as text.
CASES = [
    ("a sum", (b"", b"", b"=SUM(A1:A2)"), b"N,,,,,,'=SUM(A1:A2)", ("", "", "'=SUM(A1:A2)")),
    ("a command", (b"", b"", b"=cmd|' /C calc'!A0"), b"N,,,,,,'=cmd|' /C calc'!A0", ("", "", "'=cmd|' /C calc'!A0")),
    ("plus", (b"", b"", b"+1+1"), b"N,,,,,,'+1+1", ("", "", "'+1+1")),
    ("minus, quoted", (b"", b"", b"-2+3, said the sheet"), b"N,,,,,,\"'-2+3, said the sheet\"",
     ("", "", "'-2+3, said the sheet")),
    ("at", (b"", b"", b"@SUM(1)"), b"N,,,,,,'@SUM(1)", ("", "", "'@SUM(1)")),
    ("tab", (b"", b"", b"\t=1+1"), b"N,,,,,,'\t=1+1", ("", "", "'\t=1+1")),
    ("carriage return", (b"", b"", b"\r=1+1"), b"N,,,,,,\"'\r=1+1\"", ("", "", "'\n=1+1")),
    ("day and date", (b"=1+1", b"@now", b"text"), b"N,'=1+1,'@now,,,,text", ("'=1+1", "'@now", "text")),
    # A line break first goes out as a line feed, which no spreadsheet reads as a formula.
    ("line break first", (b"", b"", b"\r\n=1+1"), b"N,,,,,,\"\n=1+1\"", ("", "", "\n=1+1")),
    ("inside a text", (b"", b"", b"a=b, -c @d"), b"N,,,,,,\"a=b, -c @d\"", ("", "", "a=b, -c @d")),
    ("an apostrophe of its own", (b"", b"", b"'tis the season"), b"N,,,,,,'tis the season",
     ("", "", "'tis the season")),
    ("letters outside ASCII", (b"Mittwoch", "M\xe4rz 06, 1996".encode("cp1252"), "caf\xe9 \u20ac \u201cquoted\u201d".encode("cp1252")),
     "N,Mittwoch,\"M\u00e4rz 06, 1996\",1996-03-06,,,caf\u00e9 \u20ac \u201cquoted\u201d".encode(),
     ("Mittwoch", "M\u00e4rz 06, 1996", "caf\u00e9 \u20ac \u201cquoted\u201d")),
]

HEADER = b"number,day,date,iso_date,rating,rating_word,text\r\n"

TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"


def cell_text(cell):
    """A cell's text as it shows: its paragraphs one to a line, with the spaces, tabs and breaks they hold."""
    def flat(node):
        out = node.text or ""
        for child in node:
            tag = child.tag.split("}")[1]
            if tag == "s":
                out += " " * int(child.get(f"{{{TEXT}}}c", "1"))
            elif tag == "tab":
                out += "\t"
            elif tag == "line-break":
                out += "\n"
            else:
                out += flat(child)
            out += child.tail or ""
        return out
    return "\n".join(flat(p) for p in cell.findall(f"{{{TEXT}}}p"))


def sheet_rows(path):
    """Every row of the first sheet as a list of (shown text, formula or None), repeated cells spelt out."""
    rows = []
    sheet = next(ET.parse(path).getroot().iter(f"{{{TABLE}}}table"))
    for row in sheet.iter(f"{{{TABLE}}}table-row"):
        cells = []
        for cell in row.findall(f"{{{TABLE}}}table-cell"):
            repeat = int(cell.get(f"{{{TABLE}}}number-columns-repeated", "1"))
            cells += [(cell_text(cell), cell.get(f"{{{TABLE}}}formula"))] * min(repeat, 16)
        while cells and cells[-1] == ("", None):
            cells.pop()
        if cells:
            rows.append(cells)
    return rows


class Spreadsheet(unittest.TestCase):
    def setUp(self):
        self.folder = Folder()
        self.folder.write("entries.dat", b"".join(record(day, date, text) for _, (day, date, text), _, _ in CASES))

    def tearDown(self):
        self.folder.close()

    def export(self, form):
        result = run(PROGRAM, "--folder", self.folder.path, "--format", form)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        return result.stdout

    def test_bom_and_guard_byte_for_byte_and_json_untouched(self):
        data = self.export("csv")
        self.assertTrue(data.startswith(BOM + HEADER), data[:60])
        self.assertEqual(data.count(BOM), 1)
        lines = data[len(BOM + HEADER):]
        expected = b"".join(line.replace(b"N", str(n).encode(), 1) + b"\r\n"
                            for n, (_, _, line, _) in enumerate(CASES, 1))
        self.assertEqual(lines, expected)
        # JSON is data for programs: the text exactly as the entry holds it, no guard and no mark.
        entries = json.loads(self.export("json"))
        for (name, (day, date, text), _, _), e in zip(CASES, entries):
            with self.subTest(case=name):
                self.assertEqual((e["day"], e["date"], e["text"]),
                                 (day.decode("cp1252"), date.decode("cp1252"),
                                  text.decode("cp1252").replace("\r\n", "\n")))

    def test_spreadsheet_shows_every_text_as_text(self):
        csv_file = self.folder.file("journal.csv")
        result = run(PROGRAM, "--folder", self.folder.path, "--format", "csv", "-o", csv_file)
        self.assertEqual(result.returncode, 0, result.stderr)
        # Comma-separated, quoted with ", the character set left for the spreadsheet to tell from the file
        # (it reads the byte-order mark), the first line read as data too; formulas are evaluated, as they
        # are when a person opens the file.
        converted = subprocess.run(
            [SOFFICE, f"-env:UserInstallation=file://{self.folder.file('profile')}", "--headless", "--norestore",
             "--infilter=CSV:44,34,,1", "--convert-to", "fods", "--outdir", self.folder.path, csv_file],
            capture_output=True, timeout=300, env=dict(os.environ, HOME=self.folder.path))
        sheet = self.folder.file("journal.fods")
        self.assertTrue(os.path.exists(sheet), converted.stdout + converted.stderr)
        rows = sheet_rows(sheet)
        # The byte-order mark is read as one, not as three letters before "number".
        self.assertEqual([text for text, _ in rows[0]],
                         ["number", "day", "date", "iso_date", "rating", "rating_word", "text"])
        self.assertEqual(len(rows), len(CASES) + 1)
        for (name, _, _, shown), row in zip(CASES, rows[1:]):
            with self.subTest(case=name):
                self.assertEqual([formula for _, formula in row], [None] * len(row), row)
                cells = [text for text, _ in row] + [""] * (7 - len(row))
                self.assertEqual((cells[1], cells[2], cells[6]), shown)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    SOFFICE = sys.argv.pop(1)
    unittest.main()
