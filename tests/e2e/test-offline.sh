#!/usr/bin/env bash
# With no server to answer, the list shows the error card with its message
# and the way to a folder of installers.
source "$(dirname "$0")/lib.sh"

start_app

# The viewport spans y 144 to 524 (under the status strip); the 128-high card
# is centred in it: the circle with "!" at its top, the message 46 below, and
# the 34-high button at its foot.
card=$((144 + (380 - 128) / 2))
wait_for_colour 60 error-card 363 "$card" 34 34 ff6b4a 10 || fail "no error card"
expect_text 64 $((card + 46)) 632 40 "Couldn't reach the product server. Check your internet connection."
expect_text 64 $((card + 94)) 632 34 "Install from a folder"

echo "PASS ($test_name)"
