#!/usr/bin/env bash
# A first install from the shop, as a user clicks it: progress while the
# package downloads, the bundles in place whole, and the row then up to date
# with the success note. A second product installed with the tick box cleared
# gets its plug-ins but no standalone app.
source "$(dirname "$0")/lib.sh"

start_server
# The download comes slowly, so that the window reports its progress, and is
# held halfway until the window has been seen showing it.
server_post /test/fault '{"fault":"slow-download"}' > /dev/null
hold_download $(($(stat -c %s "$QUENLOR_E2E_DATA/products/files/GlassOrgan-2.1.0.zip") / 2))
start_app

# Logged out, the list starts under the status strip at y 144. Rows of
# products that are not installed are 148 high and 12 apart; their Install
# button is the rightmost, 96 wide, 29 below the row's top.
row1=144 row2=304
wait_for_colour 60 shop 622 $((row1 + 29)) 96 32 f2a93b 500 || fail "Glass Organ shows no Install button"
has_colour 134 $((row1 + 71)) 40 22 8a909c 8 || fail "Glass Organ is not shown as not installed"

click_until 670 $((row1 + 45)) 30 download_held || fail "the download did not reach the held byte"

# While busy, the row shows its status text over the progress track where
# the buttons were: "Downloading..." with an amber bar, for as long as the
# server holds the download.
xdotool mousemove 0 0
shows_download() {
    shot downloading
    has_colour 488 $((row1 + 55)) 230 4 f2a93b 4 && [[ "$(read_text 488 $((row1 + 29)) 230 20)" == *downloading* ]]
}
wait_until 25 shows_download || fail "the held download's progress is not shown"
release_download

# The rebuilt row: "Up to date" (green pill) and the green success note.
wait_until 120 test -d "$app_folder/Glass Organ.app" || fail "Glass Organ was not installed"
wait_for_colour 60 installed 44 $((row1 + 125)) 4 4 7fc793 8 || fail "no success note under Glass Organ"
has_colour 144 $((row1 + 79)) 6 6 7fc793 8 || fail "Glass Organ is not shown as up to date"
expect_text 132 $((row1 + 71)) 120 22 "Up to date"
expect_text 56 $((row1 + 107)) 652 40 "Installed version 2.1.0. Rescan plug-ins in your DAW if it's open."
has_colour 622 $((row1 + 29)) 96 32 f2a93b 50 && fail "Glass Organ still offers Install"

expect_bundle "$au_folder/Glass Organ.component" 2.1.0
expect_bundle "$vst3_folder/Glass Organ.vst3" 2.1.0
expect_bundle "$app_folder/Glass Organ.app" 2.1.0

# Tidal Delay, with "Also install standalone app" cleared. The row shows its
# release notes, and the tick box sits at the right of the lower section,
# 115 below the row's top.
server_post /test/fault '{"fault":""}' > /dev/null
click_at 530 $((row2 + 127))
shot "tick-box-cleared"
# A click that the window loses is given again, only while nothing has started.
tidal_started() {
    [ -d "$HOME/Library/Application Support/Quenlor/Quenlor Plugins/Work/install-tidal-delay" ] \
        || [ -d "$vst3_folder/Tidal Delay.vst3" ]
}
click_until 670 $((row2 + 45)) 10 tidal_started || fail "Tidal Delay's install did not start"

wait_until 120 test -d "$vst3_folder/Tidal Delay.vst3" || fail "Tidal Delay was not installed"
wait_for_colour 60 plug-ins-only 44 $((row2 + 125)) 4 4 7fc793 8 || fail "no success note under Tidal Delay"
expect_text 56 $((row2 + 107)) 652 40 "Installed version 1.4.2."
expect_bundle "$au_folder/Tidal Delay.component" 1.4.2
expect_bundle "$vst3_folder/Tidal Delay.vst3" 1.4.2
[ -e "$app_folder/Tidal Delay.app" ] && fail "the standalone app was installed although the tick box was cleared"

# Both outcomes are in the support log, one line each, as the rows showed them.
support_log="$HOME/Library/Logs/Quenlor Plugins/support.log"
grep -q "  install  glass-organ  none -> 2.1.0  [0-9]* bytes  [0-9.]* s  ok  Installed version 2.1.0. Rescan plug-ins in your DAW if it's open.$" "$support_log" \
    || fail "the support log lacks the install of Glass Organ: $(cat "$support_log" 2>&1)"
grep -q "  install  tidal-delay  none -> 1.4.2  [0-9]* bytes  [0-9.]* s  ok  Installed version 1.4.2." "$support_log" \
    || fail "the support log lacks the install of Tidal Delay: $(cat "$support_log" 2>&1)"

echo "PASS ($test_name)"
