"""wendle-journal-export on a journal with a password: asked on the terminal without echo, or read from
standard input; checked as the program's gate checks it; never shown.

    export_password_test.py PROGRAM [unittest arguments]
"""
import os
import subprocess
import sys
import unittest

from journal_fixture import Folder, demo_journal, field, run, run_on_terminal

PROGRAM = None
EXPORTED = b"## Entry 7: Tuesday, March 05, 1996"


class Password(unittest.TestCase):
    def setUp(self):
        self.folder = Folder()
        self.folder.write("entries.dat", demo_journal())
        # Any record may match; the stored side is trimmed, the typed side not; case does not count, in the
        # code page's letters too (\xe9 is e acute, \xc9 its capital).
        self.folder.write("password.dat", field("Secret", 20) + field("  Caf\xe9 au lait ", 20))

    def tearDown(self):
        self.folder.close()

    def assertSecretNowhere(self, *texts):
        for text in texts:
            for secret in (b"ecret", b"ECRET", b"nope", "caf\u00e9".encode(), b"lait"):
                self.assertNotIn(secret, text.lower() if isinstance(text, bytes) else text)

    def test_from_standard_input(self):
        for typed in (b"Secret\n", b"SECRET", b"secret\r\n", "CAF\u00c9 AU LAIT\n".encode(), "caf\u00e9 au lait".encode()):
            with self.subTest(typed=typed):
                result = run(PROGRAM, "--folder", self.folder.path, "--password-stdin", stdin=typed)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(EXPORTED, result.stdout)
                self.assertEqual(result.stderr, b"")
        out = self.folder.file("out.md")
        for typed, message in ((b"nope\n", "wrong password"), (b"secret \n", "wrong password"),
                               (b" secret\n", "wrong password"), (b"secre\n", "wrong password"),
                               (b"x" * 5000 + b"\n", "wrong password"), (b"\n", "no password given"),
                               (b"", "no password given")):
            with self.subTest(typed=typed[:20]):
                result = run(PROGRAM, "--folder", self.folder.path, "--password-stdin", "-o", out, stdin=typed)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.decode(), f"wendle-journal-export: {message}; nothing was exported\n")
                self.assertFalse(os.path.exists(out), "a refused export still made its file")
                self.assertSecretNowhere(result.stdout, result.stderr)

    def test_a_password_file_with_no_whole_record_accepts_nothing(self):
        for data in (b"", b"Secret"):
            self.folder.write("password.dat", data)
            result = run(PROGRAM, "--folder", self.folder.path, "--password-stdin", stdin=b"Secret\n")
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stderr, b"wendle-journal-export: wrong password; nothing was exported\n")

    def test_no_terminal_to_ask_on(self):
        result = subprocess.run([PROGRAM, "--folder", self.folder.path], capture_output=True, stdin=subprocess.DEVNULL,
                                start_new_session=True, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        self.assertIn(b"there is no terminal to ask for it on; give it on standard input with --password-stdin",
                      result.stderr)

    def test_check_asks_for_no_password(self):
        result = run(PROGRAM, "--folder", self.folder.path, "--check")
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn(b"password.dat: present (40 bytes): the journal asks for a password", result.stdout)

    def on_terminal(self, typed):
        """Runs the export on a terminal of its own, types `typed` at the prompt, and returns the exit
        status, what the terminal showed, and the export."""
        out = self.folder.file("out.md")
        status, shown = run_on_terminal([PROGRAM, "--folder", self.folder.path, "-o", out, "--quiet"],
                                        prompt=b"Enter password: ", typed=typed)
        exported = b""
        if os.path.exists(out):
            with open(out, "rb") as f:
                exported = f.read()
            os.unlink(out)
        return status, shown, exported

    def test_on_the_terminal_without_echo(self):
        status, shown, exported = self.on_terminal(b"secret\n")
        self.assertEqual(status, 0, shown)
        self.assertEqual(shown, b"Enter password: \r\n")  # the Enter moves on; the letters do not show
        self.assertIn(EXPORTED, exported)
        status, shown, exported = self.on_terminal(b"nope\n")
        self.assertEqual(status, 1)
        self.assertEqual(shown, b"Enter password: \r\nwendle-journal-export: wrong password; nothing was exported\r\n")
        self.assertEqual(exported, b"")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
