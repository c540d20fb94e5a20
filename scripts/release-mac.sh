#!/usr/bin/env bash
# Builds, signs, notarizes and packs a release of Quenlor Plugins on a Mac:
#   1. builds the universal (arm64 and x86_64) release application;
#   2. copies the command-line program into Contents/Helpers, and its manual
#      page into Contents/Resources/man/man1;
#   3. checks that both hold both architectures and that every slice links
#      only the system's libraries and asks for macOS 12.0
#      (scripts/check-mac-binaries.sh);
#   4. signs from the inside out, the helper first and then the application,
#      each with the hardened runtime and a secure timestamp (never --deep,
#      which Apple advises against: it signs what it finds with the outer
#      signature's options);
#   5. verifies the signature strictly;
#   6. notarizes, staples the ticket, and checks with Gatekeeper's assessment;
#   7. packs a disk image (signed, notarized and stapled too) and a ZIP for
#      download.
#
# It stops at the first step that fails, and names it.
#
# Set once in the environment (see the README's release section):
#   QUENLOR_SIGN_IDENTITY   "Developer ID Application: <maker> (<team id>)"
#   QUENLOR_NOTARY_PROFILE  the keychain profile made with notarytool store-credentials
# and, where that profile is not in the login keychain (a build machine's
# keychain of its own, say):
#   QUENLOR_NOTARY_KEYCHAIN the keychain that holds the profile
#   OPENSSL_ROOT_DIR        the static universal OpenSSL (scripts/build-openssl-mac.sh)
# The three compiled-in settings are passed on as they are given:
#   QUENLOR_SERVER_URL, QUENLOR_LOGIN_PREFIX, QUENLOR_CATALOG_PUBLIC_KEY
#
#   scripts/release-mac.sh [--print]
# With --print it runs nothing, and prints each step and its command instead.
set -euo pipefail
cd "$(dirname "$0")/.."

print_only=false
[ "${1:-}" = "--print" ] && print_only=true

missing=()
for variable in QUENLOR_SIGN_IDENTITY QUENLOR_NOTARY_PROFILE OPENSSL_ROOT_DIR \
                QUENLOR_SERVER_URL QUENLOR_LOGIN_PREFIX QUENLOR_CATALOG_PUBLIC_KEY; do
    [ -n "${!variable:-}" ] || missing+=("$variable")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "release-mac.sh: set ${missing[*]} first (see the README's release section)." >&2
    exit 2
fi

version=$(sed -n 's/^project(QuenlorPlugins VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
build=build/release-mac
dist="$build/dist"
app="$dist/Quenlor Plugins.app"
helper="$app/Contents/Helpers/quenlor-plugins"
manual="$app/Contents/Resources/man/man1/quenlor-plugins.1"
built_app="$build/QuenlorPluginsApp_artefacts/Release/Quenlor Plugins.app"
notary_zip="$dist/Quenlor Plugins $version (for notarization).zip"
zip="$dist/Quenlor Plugins $version.zip"
dmg="$dist/Quenlor Plugins $version.dmg"
dmg_root="$build/disk-image"

# Runs one step, or prints it; a failing step ends the release with its name.
step() {  # name command...
    local name=$1; shift
    if $print_only; then
        printf '%s:' "$name"
        printf ' %q' "$@"
        printf '\n'
        return
    fi
    echo "== $name"
    "$@" || { echo "release-mac.sh: the step \"$name\" failed; the release stopped there." >&2; exit 1; }
}

# Runs a notarytool submission, which can end without an error for a
# submission that Apple refused: only an "Accepted" status passes.
require_accepted() {  # notarytool command...
    local answer
    answer=$("$@" --output-format json) || { echo "$answer" >&2; return 1; }
    echo "$answer"
    grep -Eq '"status" *: *"Accepted"' <<< "$answer"
}

# notarytool looks for the profile in the login keychain unless told which.
notary_credentials=(--keychain-profile "$QUENLOR_NOTARY_PROFILE")
[ -z "${QUENLOR_NOTARY_KEYCHAIN:-}" ] || notary_credentials+=(--keychain "$QUENLOR_NOTARY_KEYCHAIN")

step "Configure the universal release" \
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQUENLOR_BUILD_TESTS=OFF -DQUENLOR_BUILD_TOOLS=OFF \
        "-DCMAKE_OSX_ARCHITECTURES=arm64;x86_64" \
        "-DOPENSSL_ROOT_DIR=$OPENSSL_ROOT_DIR" \
        "-DQUENLOR_SERVER_URL=$QUENLOR_SERVER_URL" \
        "-DQUENLOR_LOGIN_PREFIX=$QUENLOR_LOGIN_PREFIX" \
        "-DQUENLOR_CATALOG_PUBLIC_KEY=$QUENLOR_CATALOG_PUBLIC_KEY"
step "Build the universal release" cmake --build "$build"
step "Start from an empty distribution folder" rm -rf "$dist"
step "Make the distribution folder" mkdir -p "$dist"
step "Copy the application" ditto "$built_app" "$app"
step "Copy the helper into Contents/Helpers" ditto "$build/cli/quenlor-plugins" "$helper"
step "Copy the manual page into Contents/Resources/man/man1" ditto "$build/cli/quenlor-plugins.1" "$manual"
step "Check that every slice links only system libraries and asks for macOS 12.0" \
    scripts/check-mac-binaries.sh "$app/Contents/MacOS/Quenlor Plugins" "$helper"
step "Sign the helper" \
    codesign --force --options runtime --timestamp --identifier com.quenlor.plugins.cli \
        --sign "$QUENLOR_SIGN_IDENTITY" "$helper"
step "Sign the application" \
    codesign --force --options runtime --timestamp --sign "$QUENLOR_SIGN_IDENTITY" "$app"
step "Verify the signatures strictly" codesign --verify --strict --verbose=2 "$app"
step "Verify the helper's signature strictly" codesign --verify --strict --verbose=2 "$helper"
step "Pack the application for notarization" ditto -c -k --keepParent "$app" "$notary_zip"
step "Notarize the application" \
    require_accepted xcrun notarytool submit "$notary_zip" "${notary_credentials[@]}" --wait
step "Staple the ticket to the application" xcrun stapler staple "$app"
step "Check the application with Gatekeeper" spctl --assess --type execute --verbose "$app"
step "Pack the ZIP for download" ditto -c -k --keepParent "$app" "$zip"
step "Start the disk image's content afresh" rm -rf "$dmg_root"
step "Put the application on the disk image" ditto "$app" "$dmg_root/Quenlor Plugins.app"
step "Put a link to Applications beside it" ln -s /Applications "$dmg_root/Applications"
step "Pack the disk image" \
    hdiutil create -volname "Quenlor Plugins" -srcfolder "$dmg_root" -fs HFS+ -format UDZO -ov "$dmg"
step "Sign the disk image" \
    codesign --force --timestamp --sign "$QUENLOR_SIGN_IDENTITY" "$dmg"
step "Verify the disk image's signature" codesign --verify --strict --verbose=2 "$dmg"
step "Notarize the disk image" \
    require_accepted xcrun notarytool submit "$dmg" "${notary_credentials[@]}" --wait
step "Staple the ticket to the disk image" xcrun stapler staple "$dmg"
step "Check the disk image's ticket" xcrun stapler validate "$dmg"
step "Remove the notarization copy" rm -f "$notary_zip"

$print_only || echo "Release $version: $zip and $dmg"
