#!/bin/sh
# The availability check must report every call planted in the fixture, at
# its line, and nothing else there.
set -eu
checker=$1
fixture=$2

if found=$(python3 "$checker" "$fixture"); then
    echo "The check passed a file full of calls that macOS 12 lacks." >&2
    exit 1
fi

expected=$(grep -n '// caught$' "$fixture" | cut -d: -f1 | sort -n)
reported=$(printf '%s\n' "$found" | sed "s|^$fixture:||" | cut -d: -f1 | sort -nu)

if [ "$expected" != "$reported" ]; then
    printf 'Lines expected:\n%s\nLines reported:\n%s\nReport:\n%s\n' "$expected" "$reported" "$found" >&2
    exit 1
fi
