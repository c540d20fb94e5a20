#!/usr/bin/env bash
# Logging in through the web browser, as a user does: "Log in" shows the code
# in a box and in the window, "Open browser" hands the login address to the
# system's opener, a headless Chromium signs in to the demo account on the
# store's page, and the window then shows the account. An Alt-click on
# Refresh brings the beta products; "Log out" forgets the session.
source "$(dirname "$0")/lib.sh"

repo=$(cd "$(dirname "$0")/../.." && pwd)
data_folder="$HOME/Library/Application Support/Quenlor/Quenlor Plugins"
session_file="$data_folder/session"
channel_file="$data_folder/channel"

# Where the window shows what this test looks for, in the main component's
# coordinates (the window is 760 wide):
#   the account button, 84 wide, left of the refresh button and its gap;
#   the account's e-mail and avatar, between the title and that button;
#   the code, right-aligned in the login-code panel below the header;
#   the "BETA" badge just right of "PLUGINS";
#   the Install button of a fourth row, with the window 800 high.
account_button=(612 22 84 32) refresh_centre=(720 38)
header_account=(300 22 300 32)
panel_code=(500 100 236 60)
beta_badge=(200 26 120 24)
fourth_install=(622 601 96 32)
amber=f2a93b email_grey=a3a9b5 coral=ff6b4a

# Counts the pixels of a screenshot taken with shot, in a rectangle, that are
# within 12 per channel of a colour.
pixels() {  # name x y w h RRGGBB
    convert "$QUENLOR_E2E_SHOTS/$test_name-$1.png" -crop "$4x$5+$((window_x + $2))+$((window_y + $3))" +repage -depth 8 txt:- |
        awk -F'[(),]' -v r=$((16#${6:0:2})) -v g=$((16#${6:2:2})) -v b=$((16#${6:4:2})) '
            function near(a, b) { return a - b <= 12 && b - a <= 12 }
            !/^#/ && near($3, r) && near($4, g) && near($5, b) { n++ }
            END { print n + 0 }'
}

# Logged out: no e-mail in the header, and the amber (primary) "Log in" button.
shows_logged_out() {  # name
    shot "$1"
    [ "$(pixels "$1" "${header_account[@]}" $email_grey)" -eq 0 ] &&
        [ "$(pixels "$1" "${account_button[@]}" $amber)" -ge 1000 ]
}

# Logged in: the grey e-mail and the amber initial of its avatar in the header.
shows_account() {  # name
    shot "$1"
    [ "$(pixels "$1" "${header_account[@]}" $email_grey)" -ge 50 ] &&
        [ "$(pixels "$1" "${header_account[@]}" $amber)" -ge 10 ]
}

# The beta list: the "BETA" badge, and a fourth row (Lumen Reverb).
shows_beta_list() {  # name
    shot "$1"
    [ "$(pixels "$1" "${beta_badge[@]}" $coral)" -ge 20 ] &&
        [ "$(pixels "$1" "${fourth_install[@]}" $amber)" -ge 500 ]
}

# The browser: a small script that runs the browser driver on the address it
# is given and records how that went. xdg-open prefers the desktop's default
# handler for http to $BROWSER whenever there is a display, and Debian's
# Chromium registers itself as one; so the script becomes the sandboxed
# user's default web browser, the standard way: a desktop entry named in
# mimeapps.list.
make_default_browser() {
    mkdir -p "$sandbox/bin" "$HOME/.local/share/applications" "$HOME/.config"
    cat > "$sandbox/bin/e2e-browser" <<EOF
#!/bin/sh
node "$repo/tests/e2e/browser-login.mjs" "\$1" > "$sandbox/browser.log" 2>&1
echo \$? > "$sandbox/browser.rc"
EOF
    chmod +x "$sandbox/bin/e2e-browser"
    cat > "$HOME/.local/share/applications/e2e-browser.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=End-to-end test browser
Exec=$sandbox/bin/e2e-browser %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
NoDisplay=true
EOF
    printf '[Default Applications]\nx-scheme-handler/http=e2e-browser.desktop\nx-scheme-handler/https=e2e-browser.desktop\n' \
        > "$HOME/.config/mimeapps.list"
    # The driver runs as a grandchild of the application and inherits these.
    export QUENLOR_E2E_PASSWORD="${QUENLOR_E2E_PASSWORD:-e2e-password}" QUENLOR_E2E_SHOT_PREFIX="$QUENLOR_E2E_SHOTS/$test_name"
}

# Clicks, then moves the pointer to an empty part of the header, so that no
# button is painted in its hover colour in the screenshots that follow.
click_and_park() {  # x y
    click_at "$1" "$2"
    xdotool mousemove $((window_x + 380)) $((window_y + 8))
}

# Clicks the code box's first button, "Open browser": the box lays its two
# buttons out side by side, centred, 40 pixels above its bottom edge.
open_browser_in_box() {  # box window
    read_geometry "$1"
    xdotool mousemove $((geometry_x + geometry_width / 2 - 47)) $((geometry_y + geometry_height - 40)) sleep 0.2 click 1
}

window_height_is() {  # height
    window_settled "$window" && [ "$geometry_height" = "$1" ]
}

server_login_code() {
    curl -sf "http://127.0.0.1:$QUENLOR_E2E_PORT/test/last-login" | sed -n 's/.*"code":"\([0-9]*\)".*/\1/p'
}

make_default_browser
start_server
start_app
mkdir -p "$QUENLOR_E2E_SHOTS"

wait_until 60 shows_logged_out start || fail "the window does not start logged out with a \"Log in\" button"

# "Log in": the code box appears with the server's code in its title, and the
# panel shows the code too.
box_title="^Your login code:  [0-9]{3} [0-9]{3}$"
click_and_park $((account_button[0] + 42)) 38
find_box "$box_title"
title=$(xdotool getwindowname "$box")
code=$(server_login_code)
[ "$title" = "Your login code:  ${code:0:3} ${code:3}" ] || fail "the box reads \"$title\", the server's code is \"$code\""
shot code-box
[ "$(pixels code-box "${panel_code[@]}" $amber)" -ge 300 ] || fail "the window does not show the login code"

# "Open browser": the box closes and the opener starts the browser, which
# signs in.
open_browser_in_box "$box"
wait_until 30 box_gone "$box_title" || fail "the code box stayed open"
wait_until 180 test -s "$sandbox/browser.rc" || fail "the browser was not opened"
[ "$(cat "$sandbox/browser.rc")" = 0 ] || { cat "$sandbox/browser.log" >&2; fail "the browser could not log in"; }

# Within a poll the application keeps the session, privately, and shows the
# account.
wait_until 60 test -s "$session_file" || fail "no session file after the login"
[ "$(stat -c %a "$session_file")" = 600 ] || fail "the session file has mode $(stat -c %a "$session_file"), not 600"
session=$(head -1 "$session_file")
wait_until 60 shows_account logged-in || fail "the header does not show the account's e-mail and avatar"

# A taller window leaves room below the three public rows for Lumen Reverb,
# which only the beta list has.
xdotool windowsize "$window" 760 800
wait_until 30 window_height_is 800 || fail "the window was not made taller"
shot public
[ "$(pixels public "${fourth_install[@]}" $amber)" -eq 0 ] || fail "the public list shows a fourth product"
[ "$(pixels public "${beta_badge[@]}" $coral)" -eq 0 ] || fail "the public list shows the BETA badge"

# An Alt-click on Refresh: the beta list, fetched with the session.
xdotool keydown alt
click_and_park "${refresh_centre[@]}"
xdotool keyup alt
wait_until 30 grep -qx beta "$channel_file" 2> /dev/null || fail "the channel file does not hold \"beta\" after the Alt-click"
wait_until 60 shows_beta_list beta || fail "the window does not show the beta list with Lumen Reverb"
last_catalog=$(curl -sf "http://127.0.0.1:$QUENLOR_E2E_PORT/test/last-catalog-request")
[[ "$last_catalog" == *"\"session\":\"$session\""* ]] || fail "the beta list was not fetched with the session: $last_catalog"

# "Log out": the session file goes, and the header returns to "Log in".
click_and_park $((account_button[0] + 42)) 38
wait_until 60 test ! -e "$session_file" || fail "the session file is still there after the logout"
wait_until 60 shows_logged_out logged-out || fail "the header still shows the account after the logout"

# The support log has the login and the logout, and nothing of the session.
support_log="$HOME/Library/Logs/Quenlor Plugins/support.log"
wait_until 30 grep -q "  logout  ok  Logged out.$" "$support_log" || fail "the support log lacks the logout: $(cat "$support_log" 2>&1)"
grep -q "  login  [0-9.]* s  ok  Logged in.$" "$support_log" || fail "the support log lacks the login: $(cat "$support_log" 2>&1)"
if grep -qF "$session" "$support_log"; then fail "the support log holds the session token"; fi
