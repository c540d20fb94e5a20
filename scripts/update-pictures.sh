#!/usr/bin/env bash
# Renders the window's reference pictures again and writes them into
# tests/ui/pictures, and nowhere else. Look at every changed picture before
# committing it: the picture tests compare against exactly these files.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build/tests -G Ninja >/dev/null
cmake --build build/tests -j2 --target ui_tests
QUENLOR_UPDATE_PICTURES="$PWD/tests/ui/pictures" \
    scripts/with-display.sh build/tests/tests/ui/ui_tests --gtest_filter='windowPictures.*'
git status --short tests/ui/pictures
