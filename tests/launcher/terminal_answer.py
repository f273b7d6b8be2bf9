#!/usr/bin/env python3
"""Runs a command on a terminal of its own and answers its prompts as a person types, each only once
the prompt is on the screen (what is typed before is flushed, as for any password prompt). Prints
everything the terminal showed, and exits with the command's status.

    terminal_answer.py PROMPT ANSWER [PROMPT ANSWER ...] -- COMMAND...
"""
import os
import pty
import sys


def main():
    split = sys.argv.index("--")
    pairs = sys.argv[1:split]
    command = sys.argv[split + 1:]
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)
    shown = b""
    for prompt, answer in zip(pairs[0::2], pairs[1::2]):
        while prompt.encode() not in shown:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                chunk = b""
            if not chunk:
                sys.stdout.buffer.write(shown)
                sys.exit(f"terminal_answer: the prompt {prompt!r} never came")
            shown += chunk
        shown = shown.replace(prompt.encode(), b"<" + prompt.encode() + b">", 1)
        os.write(fd, answer.encode() + b"\n")
    while True:
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    sys.stdout.buffer.write(shown)
    _, status = os.waitpid(pid, 0)
    sys.exit(os.waitstatus_to_exitcode(status))


main()
