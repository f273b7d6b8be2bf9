#!/usr/bin/python3
"""Runs the installed Orca with its debug log written line by line, so that a test can read what Orca
has said while it runs: Orca writes the log through a buffer that it empties only when it ends.

    orca_run.py <debug log> <orca arguments...>
"""
import builtins
import runpy
import sys

log = sys.argv[1]
plain_open = builtins.open


def open_line_buffered(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        kwargs["buffering"] = 1
    return plain_open(file, mode, *args, **kwargs)


builtins.open = open_line_buffered
sys.argv = ["orca", f"--debug-file={log}"] + sys.argv[2:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
