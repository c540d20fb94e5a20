#!/usr/bin/env bash
# Checks that Mac binaries start on every customer's Mac: each holds the
# arm64 and x86_64 slices, and every slice it holds links only what macOS
# itself has (/usr/lib and /System/Library) and asks for macOS 12.0 exactly
# (an older minimum would load calls that macOS lacks; a newer one shuts out
# customers).
#   scripts/check-mac-binaries.sh BINARY...
# It names every fault it finds and exits 1 if there is one.
# OTOOL and LIPO name the tools (default otool and lipo; on Linux LLVM's
# llvm-otool and llvm-lipo read the same files).
set -euo pipefail

otool=${OTOOL:-otool}
lipo=${LIPO:-lipo}
required_archs=(arm64 x86_64)
minimum_macos=12.0

# The libraries one slice links. otool prints a header line per file (and
# per slice), then each library indented by a tab and followed by its
# versions in brackets; the path itself may hold spaces.
linked_libraries() {  # binary arch
    "$otool" -arch "$2" -L "$1" | sed -n 's/^[[:space:]]\{1,\}\(.*\) (compatibility version .*)$/\1/p'
}

# The minimum macOS one slice asks for: LC_BUILD_VERSION's minos, or the
# version of the older LC_VERSION_MIN_MACOSX.
minimum_system() {  # binary arch
    "$otool" -arch "$2" -l "$1" | awk '
        $1 == "cmd" { command = $2 }
        found == "" && command == "LC_BUILD_VERSION" && $1 == "minos" { found = $2 }
        found == "" && command == "LC_VERSION_MIN_MACOSX" && $1 == "version" { found = $2 }
        END { print found }'
}

faults=0
fault() { echo "$*" >&2; faults=$((faults + 1)); }

check_binary() {  # binary
    local binary=$1 archs arch library minimum
    if ! archs=$("$lipo" -archs "$binary" 2>&1); then
        fault "$binary: not a Mach-O file ($archs)"
        return
    fi
    archs=$(xargs <<< "$archs")
    echo "$binary: $archs"
    for arch in "${required_archs[@]}"; do
        [[ " $archs " == *" $arch "* ]] || fault "$binary lacks the $arch slice (it holds: $archs)"
    done
    for arch in $archs; do
        while IFS= read -r library; do
            case $library in
                /usr/lib/* | /System/Library/*) ;;
                *) fault "$binary ($arch) links $library, which customers' Macs lack" ;;
            esac
        done < <(linked_libraries "$binary" "$arch")
        minimum=$(minimum_system "$binary" "$arch")
        [ "$minimum" = "$minimum_macos" ] \
            || fault "$binary ($arch) asks for macOS ${minimum:-(none given)}, not $minimum_macos"
    done
}

[ $# -gt 0 ] || { echo "usage: check-mac-binaries.sh BINARY..." >&2; exit 2; }
for binary in "$@"; do
    check_binary "$binary"
done
[ "$faults" -eq 0 ] || { echo "check-mac-binaries.sh: $faults fault(s) found." >&2; exit 1; }
