# shellcheck shell=bash
# Tiny real Mach-O files for the Mac checks, built here without a Mac SDK:
# clang compiles for a Mac target, LLVM's Mach-O linker links against .tbd
# stubs (text descriptions of a library's install name and symbols), and
# LLVM's lipo joins slices. On a Mac, Apple's own ld, lipo and otool do the
# same. Sourced by the tests; the caller sets fixtures to a scratch folder.
# LIPO and OTOOL name the tools for scripts/check-mac-binaries.sh.
: "${fixtures:?set fixtures to a scratch folder before sourcing mach-o-fixtures.sh}"

mach_o_tool() {  # name: the first of its LLVM or Apple names that is installed
    local candidate
    for candidate in "llvm-$1" "llvm-$1-14" "/usr/lib/llvm-14/bin/llvm-$1" "$1"; do
        command -v "$candidate" && return
    done
    echo "FAIL: neither llvm-$1 nor $1 is installed (scripts/install-deps.sh installs LLVM's)" >&2
    return 1
}

mach_o_linker() {
    local candidate
    for candidate in ld64.lld ld64.lld-14 /usr/lib/llvm-14/bin/ld64.lld; do
        command -v "$candidate" && return
    done
    [ "$(uname -s)" = Darwin ] && command -v ld && return
    echo "FAIL: ld64.lld is not installed (scripts/install-deps.sh installs lld)" >&2
    return 1
}

LIPO=$(mach_o_tool lipo)
AR=$(mach_o_tool ar)
mach_o_ld=$(mach_o_linker)

# Apple's otool, or a stand-in that answers its two questions the check asks
# (-arch A -L, -arch A -l) through LLVM's objdump: LLVM 14's own otool reads
# the host's slice whatever -arch says.
if [ "$(uname -s)" = Darwin ]; then
    OTOOL=otool
else
    OTOOL="$fixtures/bin/otool"
    mkdir -p "$fixtures/bin"
    cat > "$OTOOL" <<OTOOL
#!/bin/sh
# otool -arch ARCH -L|-l FILE
case \$3 in
    -L) exec "$(mach_o_tool objdump)" --macho --arch="\$2" --dylibs-used "\$4" ;;
    -l) exec "$(mach_o_tool objdump)" --macho --arch="\$2" --private-headers "\$4" ;;
esac
echo "otool stand-in: only -arch ARCH -L|-l FILE" >&2
exit 2
OTOOL
    chmod +x "$OTOOL"
fi
export LIPO OTOOL

# A stub of a library at an install name, exporting one symbol.
write_tbd() {  # file install-name symbol
    cat > "$1" <<TBD
--- !tapi-tbd
tbd-version: 4
targets: [ x86_64-macos, arm64-macos ]
install-name: '$2'
exports:
  - targets: [ x86_64-macos, arm64-macos ]
    symbols: [ $3 ]
...
TBD
}

# An object file for one architecture (for macOS 11, so that it links into
# slices for any later system) whose main calls the C function named,
# if any (of another library, say).
compile_object() {  # output arch [called-function]
    if [ -n "${3:-}" ]; then
        printf 'extern int %s(void);\nint main(void) { return %s(); }\n' "$3" "$3"
    else
        printf 'int main(void) { return 0; }\n'
    fi > "$1.c"
    clang -target "$2-apple-macos11" -c "$1.c" -o "$1"
}

# A static library of one object file, in the Mac's archive format.
make_archive() {  # output object
    if [[ "$AR" == *llvm-ar* ]]; then
        "$AR" --format=darwin rcs "$1" "$2"
    else
        "$AR" rcs "$1" "$2"
    fi
}

# A single-architecture executable asking for the given minimum macOS,
# linked against the system library and any further stubs.
link_slice() {  # output arch minimum-macos object stub...
    local output=$1 arch=$2 minimum=$3
    shift 3
    "$mach_o_ld" -arch "$arch" -platform_version macos "$minimum" "$minimum" -o "$output" "$@" "$fixtures/libSystem.tbd"
}

# The system library every executable links; every fixture needs it.
write_tbd "$fixtures/libSystem.tbd" /usr/lib/libSystem.B.dylib dyld_stub_binder
