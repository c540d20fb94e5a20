#!/usr/bin/env bash
# A package that arrives with one byte changed is refused: the row shows the
# fingerprint message as a failed note, and nothing is placed.
source "$(dirname "$0")/lib.sh"

start_server
server_post /test/fault '{"fault":"tampered-download"}' > /dev/null
start_app

row1=144
wait_for_colour 60 shop 622 $((row1 + 29)) 96 32 f2a93b 500 || fail "Glass Organ shows no Install button"

# The failed note: a red dot and red text left of the tick box, which moves
# to the right of the lower section.
click_until 670 $((row1 + 45)) 60 shot_has_colour refused 44 $((row1 + 125)) 4 4 ff6b4a 8 \
    || fail "no failure note under Glass Organ"
expect_text 56 $((row1 + 107)) 442 40 \
    "The download didn't match its fingerprint (damaged or tampered with). Nothing was installed."
has_colour 144 $((row1 + 79)) 6 6 8a909c 8 || fail "Glass Organ is not shown as not installed"

for folder in "$au_folder" "$vst3_folder" "$app_folder"; do
    [ -z "$(ls -A "$folder" 2>/dev/null)" ] || fail "something was placed in $folder"
done

echo "PASS ($test_name)"
