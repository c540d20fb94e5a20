#!/usr/bin/env bash
# The bundle check run on real Mach-O files built here: a universal binary
# (with a space in its name, as the application's has) passes, and it fails
# for a foreign library linked by the second slice only (lipo puts x86_64
# first), a slice asking for another macOS than 12.0, and a missing slice,
# naming the slice at fault.
set -euo pipefail
repo=$1
fixtures=$(mktemp -d)
trap 'rm -rf "$fixtures"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# shellcheck source=tests/release/mach-o-fixtures.sh
source "$repo/tests/release/mach-o-fixtures.sh"

write_tbd "$fixtures/libfoo.tbd" "/opt/homebrew/Cellar/foo 1.0/lib/libfoo.dylib" _foo
for arch in arm64 x86_64; do
    compile_object "$fixtures/plain-$arch.o" "$arch"
    link_slice "$fixtures/good-$arch" "$arch" 12.0 "$fixtures/plain-$arch.o"
done
compile_object "$fixtures/calls-foo-arm64.o" arm64 foo
link_slice "$fixtures/foreign-arm64" arm64 12.0 "$fixtures/calls-foo-arm64.o" "$fixtures/libfoo.tbd"
link_slice "$fixtures/old-x86_64" x86_64 11.0 "$fixtures/plain-x86_64.o"
link_slice "$fixtures/new-arm64" arm64 13.0 "$fixtures/plain-arm64.o"

universal() {  # output slice...
    local output=$1
    shift
    "$LIPO" -create "$@" -output "$output"
}
universal "$fixtures/Quenlor Plugins" "$fixtures/good-arm64" "$fixtures/good-x86_64"
universal "$fixtures/quenlor-plugins" "$fixtures/good-x86_64" "$fixtures/good-arm64"
universal "$fixtures/foreign in arm64" "$fixtures/foreign-arm64" "$fixtures/good-x86_64"
universal "$fixtures/old x86_64" "$fixtures/good-arm64" "$fixtures/old-x86_64"
universal "$fixtures/new arm64" "$fixtures/new-arm64" "$fixtures/good-x86_64"
cp "$fixtures/good-arm64" "$fixtures/arm64 only"

# binaries (comma-separated) | expected message, empty when they pass | message that must not appear
cases=(
    "Quenlor Plugins,quenlor-plugins||"
    "Quenlor Plugins,foreign in arm64|foreign in arm64 (arm64) links /opt/homebrew/Cellar/foo 1.0/lib/libfoo.dylib|(x86_64) links"
    "old x86_64|old x86_64 (x86_64) asks for macOS 11.0, not 12.0|(arm64) asks"
    "new arm64|new arm64 (arm64) asks for macOS 13.0, not 12.0|(x86_64) asks"
    "arm64 only|arm64 only lacks the x86_64 slice|"
)
for case in "${cases[@]}"; do
    IFS='|' read -r names expected unwanted <<< "$case"
    IFS=',' read -r -a binaries <<< "$names"
    set +e
    output=$("$repo/scripts/check-mac-binaries.sh" "${binaries[@]/#/$fixtures/}" 2>&1)
    rc=$?
    set -e
    if [ -z "$expected" ]; then
        [ "$rc" -eq 0 ] || fail "$names was refused: $output"
    else
        [ "$rc" -eq 1 ] || fail "$names passed (exit $rc): $output"
        [[ "$output" == *"$expected"* ]] || fail "$names: expected '$expected', got: $output"
        [ -z "$unwanted" ] || [[ "$output" != *"$unwanted"* ]] || fail "$names: a good slice was blamed: $output"
    fi
done
echo "Mac binaries check: ok"
