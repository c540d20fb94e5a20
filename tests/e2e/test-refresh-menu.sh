#!/usr/bin/env bash
# Refresh's menu in the real window, reached with the mouse: a right-click on
# Refresh opens it, and its "Install from a folder..." opens the folder
# chooser; with the server stopped, the error card offers the same way.
source "$(dirname "$0")/lib.sh"

start_server
start_app

# Glass Organ not installed: its row from y 144, its state pill grey.
row1=144
wait_for_colour 60 listed 144 $((row1 + 79)) 6 6 8a909c 8 || fail "the list did not load"

menu_shown() {
    xdotool search --onlyvisible --name "^menu$" > /dev/null 2>&1
}

chooser_title="^Choose a folder made by quenlor-plugins download$"

# Refresh is 32 by 32 at (704, 22).
right_click_refresh() {
    xdotool mousemove $((window_x + 720)) $((window_y + 38)) sleep 0.2 click 3
    sleep 0.3
}

for _ in 1 2 3; do
    right_click_refresh
    wait_until 20 menu_shown && break
done
menu_shown || fail "a right-click on Refresh opened no menu"
shot "refresh-menu"

# Up from nothing chosen picks the last item: "Install from a folder...".
xdotool key Up Return
find_box "$chooser_title"
shot "folder-chooser"

# Without the server, the list can't be loaded: the error card's circle in
# the error colour, and under its message the button to a folder, centred in
# the list's place (from y 144, 380 high, 724 wide).
kill "$app_pid" "$server_pid"
wait "$app_pid" "$server_pid" 2>/dev/null || true
app_pid="" server_pid=""
start_app
wait_for_colour 60 error-card 363 270 34 34 ff6b4a 10 || fail "no error card without the server"

click_until 380 381 20 box_found "$chooser_title" || fail "the error card's button opened no folder chooser"
shot "folder-chooser-from-the-card"

echo "PASS ($test_name)"
