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

# Windows opened before the window manager runs are never framed; a busy
# machine can take a while to start it.
for _ in $(seq 1 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
"$@"
