"""Journals on disk for the tests of wendle-journal-export, and a way to run it."""
import os
import pty
import struct
import subprocess
import tempfile

RECORD = 6057

# Windows-1252 as the program reads it: the five bytes the code page leaves undefined are the C1
# controls of the same value.
def decode(data: bytes) -> str:
    return "".join(chr(b) if b in (0x81, 0x8D, 0x8F, 0x90, 0x9D) else bytes([b]).decode("cp1252") for b in data)


def read(path, binary=False):
    with open(path, "rb" if binary else "r", **({} if binary else {"encoding": "utf-8"})) as f:
        return f.read()


def field(value, width):
    data = value if isinstance(value, bytes) else value.encode("cp1252")
    return data.ljust(width, b" ")[:width]


def record(day="", date="", text=b"", rating=0):
    return field(day, 20) + field(date, 35) + field(text, 6000) + struct.pack("<h", rating)


DEMO = [
    ("Monday", "February 26, 1996", "Snow overnight. Built a lopsided snowman with the children next door.", 4),
    ("Wednesday", "February 28, 1996", "A cold coming on. Early night with tea and a good book.", 2),
    ("Thursday", "February 29, 1996", "A leap day! Spent the extra day sorting old photographs.", 3),
    ("Friday", "March 01, 1996", "Interview went well; they will call next week. Pizza to celebrate.", 4),
    ("Saturday", "March 02, 1996", "Rain all day. Finished the bookshelf at last.", 3),
    ("Sunday", "March 03, 1996", "Long walk by the river with Anna. The first crocuses are out.", 5),
    ("Tuesday", "March 05, 1996",
     "Dear diary,\r\nThe new job started today. Nervous in the morning, but the people are kind and the "
     "coffee is good.\r\n\r\nMust remember to call Mum on Sunday.", 4),
]


def demo_journal():
    return b"".join(record(*entry) for entry in DEMO)


class Folder:
    """A journal folder of its own, removed at the end."""

    def __init__(self):
        self._dir = tempfile.TemporaryDirectory(prefix="wendle-export-")
        self.path = self._dir.name

    def file(self, name):
        return os.path.join(self.path, name)

    def write(self, name, data: bytes):
        with open(self.file(name), "wb") as f:
            f.write(data)
        return self

    def snapshot(self):
        """Every name in the folder with its bytes and times, to show that nothing changed."""
        state = {}
        for name in sorted(os.listdir(self.path)):
            path = self.file(name)
            info = os.lstat(path)
            content = read(path, binary=True) if os.path.isfile(path) else None
            state[name] = (info.st_mode, info.st_size, info.st_mtime_ns, content)
        return state

    def close(self):
        self._dir.cleanup()


def run(program, *args, stdin=b"", env=None):
    full_env = dict(os.environ, LC_ALL="C", TZ="UTC")
    full_env.pop("XDG_DATA_HOME", None)
    if env:
        full_env.update(env)
    return subprocess.run([program, *args], input=stdin, capture_output=True, env=full_env, timeout=120)


def run_on_terminal(argv, env=None, prompt=None, typed=b""):
    """Runs argv on a terminal of its own, with env added to this process's environment, and types
    `typed` once the terminal shows `prompt`. Returns the exit status and all that the terminal showed."""
    pid, master = pty.fork()
    if pid == 0:
        os.environ.update(env or {})
        os.execv(argv[0], argv)
    shown = b""
    typed_yet = False
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
        if prompt is not None and not typed_yet and shown.endswith(prompt):
            os.write(master, typed)
            typed_yet = True
    _, status = os.waitpid(pid, 0)
    os.close(master)
    return os.waitstatus_to_exitcode(status), shown
