#!/usr/bin/env bash
# With no server to answer, the list shows the error card with its message.
source "$(dirname "$0")/lib.sh"

start_app

# The viewport spans y 144 to 524 (under the status strip); the 110-high card
# is centred in it: the circle with "!" at its top, the message 46 below.
card=$((144 + (380 - 110) / 2))
wait_for_colour 60 error-card 363 "$card" 34 34 ff6b4a 10 || fail "no error card"
expect_text 64 $((card + 46)) 632 64 "Couldn't reach the product server. Check your internet connection."

echo "PASS ($test_name)"
