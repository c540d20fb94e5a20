#!/usr/bin/env bash
# The configure's refusal on a Mac of a crypto library that customers' Macs
# would lack: the CMake check run by itself, with a stand-in for lipo that
# reports the architectures a test names.
set -euo pipefail
repo=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$scratch/bin"
printf '#!/bin/sh\necho "$QUENLOR_TEST_ARCHS"\n' > "$scratch/bin/lipo"
chmod +x "$scratch/bin/lipo"
cat > "$scratch/check.cmake" <<CHECK
cmake_minimum_required(VERSION 3.22)
set(CMAKE_OSX_ARCHITECTURES "arm64;x86_64")
include("$repo/cmake/SelfContained.cmake")
quenlor_require_static_universal_crypto()
quenlor_require_system_library(libcurl "\${CURL}")
CHECK

# library architectures libcurl expected-message (empty: accepted)
cases=(
    "/opt/homebrew/opt/openssl@3/lib/libcrypto.dylib|arm64|/usr/lib/libcurl.4.dylib|is not a static archive"
    "/opt/quenlor-openssl/lib/libcrypto.a|arm64|/usr/lib/libcurl.4.dylib|lacks the x86_64 architecture"
    "/opt/quenlor-openssl/lib/libcrypto.a|x86_64|/usr/lib/libcurl.4.dylib|lacks the arm64 architecture"
    "/opt/quenlor-openssl/lib/libcrypto.a|x86_64 arm64|/opt/homebrew/lib/libcurl.dylib|libcurl must be the system's own"
    "/opt/quenlor-openssl/lib/libcrypto.a|x86_64 arm64|/Applications/Xcode.app/Contents/Developer/Platforms/MacOSX.platform/Developer/SDKs/MacOSX.sdk/usr/lib/libcurl.tbd|"
)

for case in "${cases[@]}"; do
    IFS='|' read -r library archs curl expected <<< "$case"
    set +e
    output=$(PATH="$scratch/bin:$PATH" QUENLOR_TEST_ARCHS="$archs" \
             cmake -DOPENSSL_CRYPTO_LIBRARY="$library" -DCURL="$curl" -P "$scratch/check.cmake" 2>&1)
    rc=$?
    set -e
    if [ -z "$expected" ]; then
        [ "$rc" -eq 0 ] || fail "$library ($archs) was refused: $output"
    else
        [ "$rc" -ne 0 ] && [[ "$(tr -s ' \n' ' ' <<< "$output")" == *"$expected"* ]] || fail "$library ($archs), $curl: expected '$expected', got: $output"
    fi
done
echo "self-contained check: ok"
