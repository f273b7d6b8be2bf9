"""wendle-journal-export streams: the peak memory of an export of 100,000 entries (606 MB) is within
5 MiB of that of one entry, and every entry is in the output.

    export_memory_test.py PROGRAM [unittest arguments]
"""
import json
import os
import subprocess
import sys
import unittest

from journal_fixture import RECORD, Folder, record

PROGRAM = None
LARGE = 100_000
BLOCK = 1000  # records written at once


def write_journal(path, entries):
    """Entries of a few hundred characters with a rating, written a thousand records at a time. Record n
    differs from its neighbours in its number only, which keeps writing 606 MB to a second or so."""
    with open(path, "wb") as f:
        for first in range(1, entries + 1, BLOCK):
            block = bytearray()
            for n in range(first, min(first + BLOCK, entries + 1)):
                text = f"Entry {n}.\r\n" + "A long day at the allotment, weeding between the beans. " * 5
                block += record("Sunday", "March 03, 1996", text.encode(), 1 + n % 5)
            f.write(block)
    assert os.path.getsize(path) == entries * RECORD


def peak_kib(folder, out):
    """The export's peak resident size in KiB, from the kernel's account of the child."""
    child = subprocess.Popen([PROGRAM, "--folder", folder, "--format", "json", "-o", out, "--quiet"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    stderr = child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    assert child.returncode == 0, stderr
    return usage.ru_maxrss


class Memory(unittest.TestCase):
    def test_peak_memory_does_not_grow_with_the_journal(self):
        small, large = Folder(), Folder()
        try:
            write_journal(small.file("entries.dat"), 1)
            write_journal(large.file("entries.dat"), LARGE)
            small_kib = peak_kib(small.path, small.file("out.json"))
            large_kib = peak_kib(large.path, large.file("out.json"))
            with open(large.file("out.json"), encoding="utf-8") as f:
                entries = json.load(f)
            self.assertEqual(len(entries), LARGE)
            self.assertEqual([e["number"] for e in entries[:3]] + [entries[-1]["number"]], [1, 2, 3, LARGE])
            self.assertTrue(entries[-1]["text"].startswith(f"Entry {LARGE}.\n"))
            print(f"peak resident size: {small_kib} KiB with 1 entry, {large_kib} KiB with {LARGE:,}", file=sys.stderr)
            self.assertLessEqual(large_kib - small_kib, 5 * 1024)
        finally:
            small.close()
            large.close()


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
