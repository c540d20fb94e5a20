#!/usr/bin/env bash
# Three installed products with updates: Glass Organ 2.0.0, Tidal Delay 1.4.0
# and Ember Drive under its earlier name. The header offers "Update all (3)";
# it updates them in the list's order and turns into "Stop". Stopped while
# the second downloads: the first is updated, the second's job is cancelled
# and leaves it as it was, the third is never started, and the header offers
# the two that remain. The support log then reads as the program's
# `update --all` stopped at the same point makes it read.
source "$(dirname "$0")/lib.sh"

cli="$QUENLOR_E2E_BUILD/cli/quenlor-plugins"
support_log="$HOME/Library/Logs/Quenlor Plugins/support.log"

place_outdated_products() {
    local name
    for name in "Glass Organ" "Tidal Delay"; do
        rm -rf "$au_folder/$name.component" "$vst3_folder/$name.vst3" "$app_folder/$name.app"
    done
    place_package GlassOrgan-2.0.0.zip
    place_package TidalDelay-1.4.0.zip
    unzip -q -o "$QUENLOR_E2E_DATA/products/files/EmberDrive-3.0.1.zip" -d "$sandbox/drive"
    rm -rf "$au_folder/EmberDrive.component" "$vst3_folder/EmberDrive.vst3"
    mv "$sandbox/drive/Ember Drive.component" "$au_folder/EmberDrive.component"
    mv "$sandbox/drive/Ember Drive.vst3" "$vst3_folder/EmberDrive.vst3"
}

# Each outcome's line without what differs from run to run: its time, the
# bytes the download held and how long it took.
log_outcomes() {
    sed -E 's/^[^ ]+  //; s/  [0-9]+ bytes//; s/  [0-9.]+ s  /  /' "$support_log"
}

# "Update all" stands left of the account button ("Log in", 84 wide at x 612).
button_x=560 button_y=38

shot_has_text() {  # name x y w h text
    local name=$1
    shift
    shot "$name"
    local seen wanted
    seen=$(read_text "$1" "$2" "$3" "$4")
    wanted=$(printf '%s' "$5" | tr -cd '[:alnum:]' | tr '[:upper:]' '[:lower:]')
    [[ "$seen" == *"$wanted"* ]]
}

place_outdated_products
start_server
hold_download 65536 TidalDelay-1.4.2.zip
start_app

wait_until 60 shot_has_text offered 420 22 192 32 "Update all (3)" || fail "the header offers no \"Update all (3)\""

# A click is given again only when nothing has started: a second one would be
# Stop. On a busy machine Glass Organ's turn can take a while to show on the
# disk, so each click is given half a minute before the next.
update_all_started() {
    [ -d "$HOME/Library/Application Support/Quenlor/Quenlor Plugins/Work/install-glass-organ" ] \
        || [ "$(bundle_version "$au_folder/Glass Organ.component")" = 2.1.0 ]
}

# Glass Organ goes first and ends; Tidal Delay's download then waits at the
# server, and the button reads "Stop".
click_until $button_x $button_y 30 update_all_started || fail "Update all started nothing"
wait_until 90 download_held || fail "Update all did not reach Tidal Delay"
xdotool mousemove 0 0
wait_until 20 shot_has_text running 420 22 192 32 "Stop" || fail "the header shows no \"Stop\" while updating"
expect_bundle "$au_folder/Glass Organ.component" 2.1.0
[ -d "$HOME/Library/Application Support/Quenlor/Quenlor Plugins/Work/install-ember-drive" ] \
    && fail "Ember Drive started while Tidal Delay runs"

# Stopping ends the held download at once, without waiting for the server.
click_at $button_x $button_y
wait_until 30 shot_has_text stopped 420 22 192 32 "Update all (2)" || fail "after Stop the header does not offer the two that remain"
release_download

expect_bundle "$au_folder/Glass Organ.component" 2.1.0
expect_bundle "$vst3_folder/Glass Organ.vst3" 2.1.0
expect_bundle "$app_folder/Glass Organ.app" 2.1.0
expect_bundle "$au_folder/Tidal Delay.component" 1.4.0
expect_bundle "$vst3_folder/Tidal Delay.vst3" 1.4.0
expect_bundle "$app_folder/Tidal Delay.app" 1.4.0
[ -d "$vst3_folder/EmberDrive.vst3" ] && [ ! -e "$vst3_folder/Ember Drive.vst3" ] || fail "Ember Drive was updated"

grep -q "  update  tidal-delay  1.4.0 -> 1.4.2  .*  failed  Cancelled.$" "$support_log" \
    || fail "the support log lacks Tidal Delay's cancelled update: $(cat "$support_log" 2>&1)"
grep -q "ember-drive" "$support_log" && fail "the support log has Ember Drive although it never started"
window_lines=$(log_outcomes)

kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=""

# The program, from the same state, stopped with Ctrl-C at the same point.
place_outdated_products
rm -f "$support_log"
hold_download 65536 TidalDelay-1.4.2.zip
"$cli" update --all > "$sandbox/cli.out" 2> "$sandbox/cli.err" < /dev/null &
cli_pid=$!
wait_until 90 download_held || fail "update --all did not reach Tidal Delay: $(cat "$sandbox/cli.out" "$sandbox/cli.err")"
kill -INT "$cli_pid"
set +e; wait "$cli_pid"; rc=$?; set -e
release_download
[ "$rc" = 130 ] || fail "update --all stopped with Ctrl-C: exit $rc: $(cat "$sandbox/cli.err")"
grep -q '^Interrupted\. Not started: Ember Drive\.$' "$sandbox/cli.err" || fail "update --all: $(cat "$sandbox/cli.err")"

program_lines=$(log_outcomes)
[ "$window_lines" = "$program_lines" ] \
    || fail "the window's log lines differ from the program's: window: $window_lines program: $program_lines"
[ "$(wc -l <<< "$window_lines")" = 2 ] || fail "expected two log lines, got: $window_lines"

echo "PASS ($test_name)"
