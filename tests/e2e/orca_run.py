#!/usr/bin/python3
"""Runs the installed Orca with its debug log written line by line, so that a test can read what Orca
has said while it runs: Orca writes the log through a buffer that it empties only when it ends.

    orca_run.py <debug log> <orca arguments...>

It also lets two test suites on one machine each run an Orca of their own (see below).
"""
import builtins
import runpy
import subprocess
import sys

log = sys.argv[1]
plain_open = builtins.open


def open_line_buffered(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        kwargs["buffering"] = 1
    return plain_open(file, mode, *args, **kwargs)


builtins.open = open_line_buffered

# Orca refuses to start while any other process named orca runs for the same user ("Another screen reader
# process is already running for this session"): it asks pgrep for them by user alone. On a machine that
# runs two test suites at once, the other suite's Orca, on another display and session bus, is then
# taken for one of this session. The question is put as Orca's own message puts it: the Orcas of this
# session bus only.
plain_popen = subprocess.Popen


class SessionPopen(plain_popen):
    def __init__(self, args, *rest, **options):
        if isinstance(args, str) and args.startswith("pgrep -u ") and args.endswith(" -x orca"):
            args = (f"for p in $({args}); do "
                    'grep -qzxF "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS" /proc/$p/environ 2>/dev/null '
                    "&& echo $p; done")
        super().__init__(args, *rest, **options)


subprocess.Popen = SessionPopen
sys.argv = ["orca", f"--debug-file={log}"] + sys.argv[2:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
