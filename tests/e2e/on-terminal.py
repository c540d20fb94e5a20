#!/usr/bin/env python3
"""Runs a command on a pseudo-terminal of its own, as script(1) does, but
alike on Linux and on a Mac (whose BSD script has no -c): what comes on
standard input is typed in, and at its end an end-of-file (Ctrl-D) too;
everything the command shows goes to standard output. Exits as the command
did, with 128 and the signal's number for a command ended by a signal.

    on-terminal.py COMMAND [ARGUMENT...]
"""
import os
import pty
import select
import sys

END_OF_FILE = b"\x04"

pid, terminal = pty.fork()
if pid == 0:
    try:
        os.execvp(sys.argv[1], sys.argv[1:])
    finally:
        os._exit(127)

typed = sys.stdin.fileno()
watched = [terminal, typed]
while True:
    ready, _, _ = select.select(watched, [], [])
    if terminal in ready:
        try:
            shown = os.read(terminal, 65536)
        except OSError:  # Linux answers EIO once the command has gone
            shown = b""
        if not shown:
            break
        os.write(sys.stdout.fileno(), shown)
    if typed in ready:
        answer = os.read(typed, 65536)
        if answer:
            os.write(terminal, answer)
        else:
            os.write(terminal, END_OF_FILE)
            watched.remove(typed)

_, status = os.waitpid(pid, 0)
sys.exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status))
