#!/usr/bin/env bash
# An earlier Glass Organ (2.0.0, with its app) is in place: its row offers
# Update and "Open app". "Open app" asks the system to open the app bundle;
# Update places the new version of all three bundles.
source "$(dirname "$0")/lib.sh"

place_package GlassOrgan-2.0.0.zip

# The system's opener, replaced by one that only records what it was asked.
mkdir -p "$sandbox/bin"
cat > "$sandbox/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$1" >> "$sandbox/opened"
OPENER
chmod +x "$sandbox/bin/xdg-open"
export PATH="$sandbox/bin:$PATH"

start_server
start_app

# The installed row without release notes is 112 high, from y 144. Its
# buttons, from the right: more (32), Update (96), "Open app" (96), 8 apart.
row1=144
wait_for_colour 60 update-offered 582 $((row1 + 29)) 96 32 f2a93b 500 || fail "Glass Organ shows no Update button"
has_colour 144 $((row1 + 79)) 6 6 f2a93b 8 || fail "Glass Organ is not shown with an update available"
expect_text 132 $((row1 + 71)) 200 22 "Update available: 2.1.0"
expect_text 134 $((row1 + 44)) 300 18 "Version 2.0.0 · AU, VST3, App"

click_at 526 $((row1 + 45))
wait_until 30 test -s "$sandbox/opened" || fail "\"Open app\" opened nothing"
[ "$(cat "$sandbox/opened")" = "$app_folder/Glass Organ.app" ] \
    || fail "\"Open app\" asked to open '$(cat "$sandbox/opened")'"

click_until 630 $((row1 + 45)) 60 shot_has_colour updated 44 $((row1 + 125)) 4 4 7fc793 8 \
    || fail "no success note after the update"
xdotool mousemove 0 0
has_colour 144 $((row1 + 79)) 6 6 7fc793 8 || fail "Glass Organ is not shown as up to date"
expect_text 56 $((row1 + 107)) 652 40 "Installed version 2.1.0. Rescan plug-ins in your DAW if it's open."

expect_bundle "$au_folder/Glass Organ.component" 2.1.0
expect_bundle "$vst3_folder/Glass Organ.vst3" 2.1.0
expect_bundle "$app_folder/Glass Organ.app" 2.1.0

echo "PASS ($test_name)"
