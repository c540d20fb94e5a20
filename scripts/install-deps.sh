#!/usr/bin/env bash
# Installs what building, running and testing Quenlor Plugins needs on Debian:
# the system packages (only those missing) and the npm packages of package.json.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    juce-modules-source libcurl4-openssl-dev libfreetype-dev libfontconfig1-dev
    libpng-dev libjpeg-dev zlib1g-dev libicu-dev
    libx11-dev libxrandr-dev libxinerama-dev libxext-dev libxcursor-dev libxcomposite-dev
    libssl-dev openssl libgtest-dev googletest libcpp-httplib-dev nlohmann-json3-dev libcli11-dev
    zip unzip curl python3 python3-jsonschema python3-yaml xdg-utils
    xvfb xauth openbox xdotool x11-apps x11-utils imagemagick tesseract-ocr tmux groff-base man-db zsh fish
    chromium
    clang libclang-rt-14-dev lld llvm shellcheck
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

# Node.js may come from elsewhere with npm bundled; only a machine without
# npm gets Debian's.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing system packages: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -d node_modules/@expo-google-fonts/inter ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    echo "Installing npm packages (fonts, browser-test driver)"
    npm ci --no-audit --no-fund
fi
