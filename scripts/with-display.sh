#!/usr/bin/env bash
# Runs a command on a private virtual display with a window manager, as the
# GUI tests and the end-to-end tests need.
set -euo pipefail

if [ -z "${QUENLOR_DISPLAY_READY:-}" ]; then
    export QUENLOR_DISPLAY_READY=1
    exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$@"
fi

openbox --config-file "$(cd "$(dirname "$0")" && pwd)/test-display-openbox.xml" >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
sleep 0.5
"$@"
