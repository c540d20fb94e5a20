#!/usr/bin/env bash
# The configure's refusal on a Mac of a crypto library that customers' Macs
# would lack: the CMake check run by itself on real static archives, one
# universal and one holding a single architecture.
set -euo pipefail
repo=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

fixtures=$scratch
# shellcheck source=tests/release/mach-o-fixtures.sh
source "$repo/tests/release/mach-o-fixtures.sh"

for arch in arm64 x86_64; do
    compile_object "$scratch/crypto-$arch.o" "$arch"
    make_archive "$scratch/libcrypto-$arch.a" "$scratch/crypto-$arch.o"
done
mkdir -p "$scratch/universal" "$scratch/arm64" "$scratch/x86_64" "$scratch/bin"
"$LIPO" -create "$scratch/libcrypto-arm64.a" "$scratch/libcrypto-x86_64.a" -output "$scratch/universal/libcrypto.a"
"$LIPO" -create "$scratch/libcrypto-arm64.a" -output "$scratch/arm64/libcrypto.a"
"$LIPO" -create "$scratch/libcrypto-x86_64.a" -output "$scratch/x86_64/libcrypto.a"
# The check calls lipo by its plain name, as on a Mac.
[ "$LIPO" = "$(command -v lipo)" ] || ln -s "$LIPO" "$scratch/bin/lipo"
cat > "$scratch/check.cmake" <<CHECK
cmake_minimum_required(VERSION 3.22)
set(CMAKE_OSX_ARCHITECTURES "arm64;x86_64")
include("$repo/cmake/SelfContained.cmake")
quenlor_require_static_universal_crypto()
quenlor_require_system_library(libcurl "\${CURL}")
CHECK

# library libcurl expected-message (empty: accepted)
cases=(
    "/opt/homebrew/opt/openssl@3/lib/libcrypto.dylib|/usr/lib/libcurl.4.dylib|is not a static archive"
    "$scratch/arm64/libcrypto.a|/usr/lib/libcurl.4.dylib|lacks the x86_64 architecture"
    "$scratch/x86_64/libcrypto.a|/usr/lib/libcurl.4.dylib|lacks the arm64 architecture"
    "$scratch/universal/libcrypto.a|/opt/homebrew/lib/libcurl.dylib|libcurl must be the system's own"
    "$scratch/universal/libcrypto.a|/Applications/Xcode.app/Contents/Developer/Platforms/MacOSX.platform/Developer/SDKs/MacOSX.sdk/usr/lib/libcurl.tbd|"
)

for case in "${cases[@]}"; do
    IFS='|' read -r library curl expected <<< "$case"
    set +e
    output=$(PATH="$scratch/bin:$PATH" cmake -DOPENSSL_CRYPTO_LIBRARY="$library" -DCURL="$curl" -P "$scratch/check.cmake" 2>&1)
    rc=$?
    set -e
    if [ -z "$expected" ]; then
        [ "$rc" -eq 0 ] || fail "$library was refused: $output"
    else
        [ "$rc" -ne 0 ] && [[ "$(tr -s ' \n' ' ' <<< "$output")" == *"$expected"* ]] || fail "$library, $curl: expected '$expected', got: $output"
    fi
done
echo "self-contained check: ok"
