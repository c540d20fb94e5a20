#!/usr/bin/env bash
# Builds, on a Mac, the crypto library that the application links in whole: a
# static libcrypto (and libssl) holding both arm64 and x86_64, for macOS 12
# and later, from an OpenSSL release. Each architecture is built on its own
# and the two are combined with lipo.
#   scripts/build-openssl-mac.sh [PREFIX]     (default ~/quenlor-openssl)
# Then configure the application with -DOPENSSL_ROOT_DIR=PREFIX.
# The release is a long-term-support one, and its archive must match the
# SHA-256 pinned here; OPENSSL_VERSION and OPENSSL_SHA256 pick another
# release, and then both must be given.
set -euo pipefail

version=${OPENSSL_VERSION:-3.5.4}
expected=${OPENSSL_SHA256:-967311f84955316969bdb1d8d4b983718ef42338639c621ec4c34fddef355e99}
if [ -n "${OPENSSL_VERSION:-}" ] && [ -z "${OPENSSL_SHA256:-}" ]; then
    echo "build-openssl-mac.sh: give OPENSSL_SHA256 with OPENSSL_VERSION, from a source other than the download." >&2
    exit 2
fi
prefix=${1:-$HOME/quenlor-openssl}
minimum_macos=12.0

[ "$(uname -s)" = Darwin ] || { echo "build-openssl-mac.sh: this builds on a Mac only." >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

archive="$work/openssl-$version.tar.gz"
release="https://github.com/openssl/openssl/releases/download/openssl-$version/openssl-$version.tar.gz"
echo "== Downloading OpenSSL $version"
curl -fsSL --proto '=https' -o "$archive" "$release"

actual=$(shasum -a 256 "$archive" | awk '{ print $1 }')
[ "$actual" = "$expected" ] || { echo "build-openssl-mac.sh: the archive's SHA-256 is $actual, not $expected." >&2; exit 1; }

for arch in arm64 x86_64; do
    echo "== Building OpenSSL $version for $arch"
    mkdir -p "$work/$arch"
    tar -xzf "$archive" -C "$work/$arch" --strip-components 1
    (
        cd "$work/$arch"
        ./Configure "darwin64-$arch-cc" no-shared no-tests no-module \
            -mmacosx-version-min="$minimum_macos" --prefix="$work/install-$arch" --libdir=lib > configure.log
        make -j"$(sysctl -n hw.ncpu)" build_libs > build.log
        make install_dev > install.log
    )
done

# The headers describe a 64-bit Darwin target either way; they must not differ.
if ! diff -r "$work/install-arm64/include" "$work/install-x86_64/include" > /dev/null; then
    echo "build-openssl-mac.sh: the arm64 and x86_64 headers differ; one set cannot serve both." >&2
    exit 1
fi

rm -rf "$prefix"
mkdir -p "$prefix/lib"
cp -R "$work/install-arm64/include" "$prefix/include"
for library in libcrypto.a libssl.a; do
    lipo -create "$work/install-arm64/lib/$library" "$work/install-x86_64/lib/$library" -output "$prefix/lib/$library"
    echo "$prefix/lib/$library: $(lipo -archs "$prefix/lib/$library")"
done

echo "Configure with -DOPENSSL_ROOT_DIR=$prefix"
