#!/usr/bin/env python3
"""Finds standard-library calls that Apple's libc++ offers only on macOS
releases newer than the application's oldest (12.0).

Apple's compiler stops on most of them with "is unavailable", but only on a
Mac, and std::pmr it does not mark at all: such a program builds, then fails
to start on macOS 12 with a missing symbol. This check reads the sources
instead, so that it runs on every system.

What libc++'s availability header puts above macOS 12.0:
  floating-point std::to_chars   13.3   (std::format uses it too)
  std::pmr                       14.0   (not marked: a load-time failure)
  std::print, std::println       15.0
  the time zone database         later than any release it names
  floating-point std::from_chars later than any release it names
The C++20 synchronisation library (atomic wait and notify, latch, barrier,
semaphores, jthread and stop tokens) is listed too: the header dates it to
11.0, but it rests on the same library, and nothing here needs it.

A plain reading cannot tell to_chars' integer overloads from its floating-
point ones, so every to_chars and from_chars counts; std::to_string,
snprintf, strtod and strtoll do the same work on every release.

Usage: check-mac-availability.py PATH...
Each folder is searched for C, C++ and Objective-C++ sources; a file named
on the command line is read whatever its name. Prints each finding as
"path:line: what (since when)" and exits with 1 when there are any."""

import os
import re
import sys

LATER_THAN_MACOS_12 = [
    (r"\bto_chars\b", "std::to_chars", "macOS 13.3 for floating point"),
    (r"\bfrom_chars\b", "std::from_chars", "after macOS 15 for floating point"),
    (r"\bchars_format\b", "std::chars_format", "macOS 13.3"),
    (r"#\s*include\s*<format>|\bstd::(v?format(_to(_n)?)?|formatted_size|formatter)\b", "std::format", "macOS 13.3"),
    (r"#\s*include\s*<print>|\bstd::(v?print(ln)?|vprint_(non)?unicode)\b", "std::print", "macOS 15.0"),
    (r"#\s*include\s*<(experimental/)?memory_resource>|\bstd::pmr\b", "std::pmr", "macOS 14.0, unmarked"),
    (r"\bstd::chrono::(tzdb|tzdb_list|get_tzdb(_list)?|reload_tzdb|locate_zone|current_zone|zoned_time|time_zone)\b",
     "the time zone database", "after macOS 15"),
    (r"#\s*include\s*<stop_token>|\bstd::(stop_token|stop_source|stop_callback|jthread)\b", "stop tokens and std::jthread", "C++20 synchronisation"),
    (r"\bstd::atomic_(flag_)?(wait|notify_one|notify_all)(_explicit)?\b", "atomic wait and notify", "C++20 synchronisation"),
    (r"#\s*include\s*<(latch|barrier|semaphore)>|\bstd::(latch|barrier|counting_semaphore|binary_semaphore)\b",
     "std::latch, std::barrier and semaphores", "C++20 synchronisation"),
]

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".mm", ".m")
NOT_SOURCES = {".git", "node_modules"}


def without_comments_and_strings(text):
    """Blanks comments and string literals, keeping every line where it was,
    so that prose and messages that name a call do not count."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    return pattern.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def findings_in(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        text = source.read()

    # Includes are matched before strings are blanked, as <format> is no string.
    includes = {number for number, line in enumerate(text.splitlines(), 1) if re.match(r"\s*#\s*include", line)}
    code = without_comments_and_strings(text).splitlines()
    original = text.splitlines()

    for number, line in enumerate(code, 1):
        searched = original[number - 1] if number in includes else line
        for pattern, what, since in LATER_THAN_MACOS_12:
            if re.search(pattern, searched):
                yield f"{path}:{number}: {what} ({since})"


def sources_under(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(s for s in subfolders if s not in NOT_SOURCES and not s.startswith("build"))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def main(paths):
    if not paths:
        print(__doc__.split("Usage: ")[1], file=sys.stderr)
        return 2

    findings = []
    for path in paths:
        files = sources_under(path) if os.path.isdir(path) else [path]
        for file in files:
            findings.extend(findings_in(file))

    for finding in findings:
        print(finding)

    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
