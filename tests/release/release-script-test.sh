#!/usr/bin/env bash
# The Mac release script, read through its printing mode: it signs from the
# inside out (the helper before the application), every signature carries
# the hardened runtime and a secure timestamp, nothing is signed with --deep,
# and it notarizes, staples and checks with Gatekeeper; the disk image is
# signed with a timestamp before it is notarized, and every submission reads
# its credentials from the keychain given; the manual page goes
# into the bundle's resources before the application is signed, and the
# README's commands that link the program and the page make `man` find it
# through the PATH. Then, run for real with a build that fails, it stops at
# that step and names it.
set -euo pipefail
repo=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

export QUENLOR_SIGN_IDENTITY="Developer ID Application: Quenlor (ABCDE12345)"
export QUENLOR_NOTARY_PROFILE=quenlor-notary OPENSSL_ROOT_DIR=/opt/quenlor-openssl
export QUENLOR_NOTARY_KEYCHAIN=/tmp/run/release.keychain-db
export QUENLOR_SERVER_URL=https://account.example.com QUENLOR_LOGIN_PREFIX=https://store.example.com/login/
export QUENLOR_CATALOG_PUBLIC_KEY=9b1f3c2a6e0d4f8b7a5c3e1d9f2b4a6c8e0d2f4b6a8c0e2d4f6b8a0c2e4d6f80

printed=$("$repo/scripts/release-mac.sh" --print)

line_of() { grep -n -e "$1" <<< "$printed" | head -1 | cut -d: -f1; }

signing=$(grep -E '^[^:]+: codesign( [^ ]+)* --sign ' <<< "$printed") || fail "no signing step: $printed"
[ "$(wc -l <<< "$signing")" -eq 3 ] || fail "expected three signatures (helper, application, disk image): $signing"

helper_signed=$(line_of '^Sign the helper: codesign .*Contents/Helpers/quenlor-plugins$')
app_signed=$(line_of '^Sign the application: codesign .*Quenlor\\ Plugins\.app$')
[ -n "$helper_signed" ] && [ -n "$app_signed" ] || fail "the helper and the application are not both signed: $signing"
[ "$helper_signed" -lt "$app_signed" ] || fail "the application is signed before its helper"

while read -r signature; do
    [[ "$signature" == *.dmg || "$signature" == *" --options runtime "* ]] || fail "code signed without the hardened runtime: $signature"
    [[ "$signature" == *" --timestamp "* ]] || fail "signed without a secure timestamp: $signature"
done <<< "$signing"

submissions=$(grep ' xcrun notarytool submit ' <<< "$printed")
[ "$(wc -l <<< "$submissions")" -eq 2 ] || fail "expected two submissions (application, disk image): $submissions"
while read -r submission; do
    [[ "$submission" == *" --keychain-profile quenlor-notary --keychain /tmp/run/release.keychain-db "* ]] \
        || fail "submitted without the keychain that holds the profile: $submission"
done <<< "$submissions"

! grep -q -e '--deep' <<< "$printed" || fail "something uses --deep: $(grep -e '--deep' <<< "$printed")"

copied=$(line_of '^Copy the helper into Contents/Helpers: ')
manual_copied=$(line_of '^Copy the manual page into Contents/Resources/man/man1: ditto build/release-mac/cli/quenlor-plugins\.1 .*Quenlor\\ Plugins\.app/Contents/Resources/man/man1/quenlor-plugins\.1$')
[ -n "$manual_copied" ] && [ "$manual_copied" -lt "$app_signed" ] || fail "the manual page is not put into the bundle before it is signed: $printed"
verified=$(line_of '^Verify the signatures strictly: codesign --verify --strict ')
notarized=$(line_of '^Notarize the application: .*xcrun notarytool submit .*--keychain-profile quenlor-notary .*--wait')
stapled=$(line_of '^Staple the ticket to the application: xcrun stapler staple ')
assessed=$(line_of '^Check the application with Gatekeeper: spctl --assess ')
zipped=$(line_of '^Pack the ZIP for download: ditto -c -k --keepParent ')
imaged=$(line_of '^Pack the disk image: hdiutil create ')
image_signed=$(line_of '^Sign the disk image: codesign .*\.dmg$')
image_notarized=$(line_of '^Notarize the disk image: ')
for found in copied verified notarized stapled assessed zipped imaged image_signed image_notarized; do
    [ -n "${!found}" ] || fail "no step found for: $found"
done
[ "$copied" -lt "$helper_signed" ] && [ "$app_signed" -lt "$verified" ] && [ "$verified" -lt "$notarized" ] \
    && [ "$notarized" -lt "$stapled" ] && [ "$stapled" -lt "$assessed" ] && [ "$stapled" -lt "$zipped" ] \
    && [ "$stapled" -lt "$imaged" ] && [ "$imaged" -lt "$image_signed" ] && [ "$image_signed" -lt "$image_notarized" ] \
    || fail "steps out of order: $printed"

# The README's commands, run on a stand-in of the installed bundle, put the
# program on the PATH and its page where man looks beside it.
bundle="$scratch/Applications/Quenlor Plugins.app"
mkdir -p "$bundle/Contents/Helpers" "$bundle/Contents/Resources/man/man1"
printf '#!/bin/sh\n' > "$bundle/Contents/Helpers/quenlor-plugins"
chmod +x "$bundle/Contents/Helpers/quenlor-plugins"
cp "$repo/cli/share/quenlor-plugins.1.in" "$bundle/Contents/Resources/man/man1/quenlor-plugins.1"
documented=$(sed -n '/^### On a Mac/,/^## /p' "$repo/README.md" | grep -E '^(mkdir|ln) ') \
    || fail "the README has no commands that link the program"
(cd "$scratch" && HOME="$scratch" bash -euc "${documented//\/Applications/$scratch/Applications}")
found=$(env -u MANPATH HOME="$scratch" PATH="$scratch/.local/bin:/usr/bin:/bin" man -w quenlor-plugins 2>&1) \
    || fail "man does not find the page through the PATH: $found"
[ "$(readlink -f "$found")" = "$(readlink -f "$bundle/Contents/Resources/man/man1/quenlor-plugins.1")" ] \
    || fail "man found $found, not the bundle's page"

# Missing settings are named before anything runs.
set +e
missing=$(env -u QUENLOR_SIGN_IDENTITY -u QUENLOR_NOTARY_PROFILE "$repo/scripts/release-mac.sh" --print 2>&1)
rc=$?
set -e
[ "$rc" -eq 2 ] && [[ "$missing" == *"QUENLOR_SIGN_IDENTITY QUENLOR_NOTARY_PROFILE"* ]] || fail "missing settings: exit $rc, $missing"

# A build that fails ends the release there, named, before anything is signed.
mkdir -p "$scratch/bin"
printf '#!/bin/sh\n[ "$1" = "--build" ] && exit 1\nexit 0\n' > "$scratch/bin/cmake"
printf '#!/bin/sh\necho "$0 $*" >> "%s/signed"\n' "$scratch" > "$scratch/bin/codesign"
chmod +x "$scratch/bin/cmake" "$scratch/bin/codesign"
set +e
stopped=$(PATH="$scratch/bin:$PATH" "$repo/scripts/release-mac.sh" 2>&1)
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "a failed build did not stop the release (exit $rc): $stopped"
[[ "$stopped" == *'the step "Build the universal release" failed'* ]] || fail "the failed step is not named: $stopped"
[ ! -e "$scratch/signed" ] || fail "something was signed after the build failed"
echo "release script: ok"
