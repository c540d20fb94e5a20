# shellcheck shell=bash
# Shared steps of the end-to-end tests: the real application and the real
# reference server, in a sandboxed home, driven through the X display as a
# user would. Sourced by each tests/e2e/test-*.sh; needs QUENLOR_E2E_BUILD,
# QUENLOR_E2E_DATA, QUENLOR_E2E_PORT and QUENLOR_E2E_SHOTS (see run-all.sh).
#
# Every check waits for the state it needs, up to a bound that a busy machine
# stays well inside; none relies on catching a passing moment. Where a check
# must see a moment of a download, the server holds the download there until
# the check has seen it (hold_download).
set -euo pipefail

# On a Mac the application's executable is inside its bundle.
app_binary="$QUENLOR_E2E_BUILD/QuenlorPluginsApp_artefacts/RelWithDebInfo/Quenlor Plugins"
[ ! -d "$app_binary.app" ] || app_binary="$app_binary.app/Contents/MacOS/Quenlor Plugins"
server_binary="$QUENLOR_E2E_BUILD/tools/refserver/quenlor-refserver"
test_name=$(basename "$0" .sh)

sandbox=$(mktemp -d /tmp/quenlor-e2e-XXXXXX)
export HOME="$sandbox/home" XDG_DATA_HOME="" XDG_CACHE_HOME="" XDG_CONFIG_HOME=""
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME
mkdir -p "$HOME"

server_pid="" app_pid=""

cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$sandbox"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($test_name): $*" >&2
    shot "failure"
    exit 1
}

# Starts the reference server with the sample shop and its test controls.
start_server() {
    QUENLOR_DEMO_PASSWORD="${QUENLOR_E2E_PASSWORD:-e2e-password}" \
        "$server_binary" --data "$QUENLOR_E2E_DATA" --port "$QUENLOR_E2E_PORT" --sample --test-controls \
        > "$sandbox/server.log" 2>&1 &
    server_pid=$!
    wait_until 120 server_ready_or_gone || true
    grep -q "listening on" "$sandbox/server.log" || { cat "$sandbox/server.log"; fail "the reference server did not start"; }
}

server_ready_or_gone() {
    grep -qs "listening on" "$sandbox/server.log" || ! kill -0 "$server_pid" 2>/dev/null
}

server_get() {  # path
    curl -sf "http://127.0.0.1:$QUENLOR_E2E_PORT$1"
}

# Holds every download (or only the downloads of the named package file)
# that reaches the given byte of its package until release_download;
# download_held is true while one waits there. The application counts 30 s
# without a byte as a dropped connection, so a look at a held download must
# take less than that.
hold_download() {  # byte [file]
    server_post /test/hold-download "{\"bytes\": $1${2:+, \"file\": \"$2\"}}" > /dev/null \
        || fail "the server did not take the download hold"
}

download_held() {
    [[ "$(server_get /test/hold-download)" == *'"holding":true'* ]]
}

release_download() {
    server_post /test/release-download '{}' > /dev/null || fail "the server did not release the download"
}

server_post() {  # path json
    curl -sf -X POST -H 'Content-Type: application/json' -d "$2" "http://127.0.0.1:$QUENLOR_E2E_PORT$1"
}

# Starts the application and waits for its window; sets window_x, window_y.
# Words given before it (such as "env NAME=value") prefix its command line.
start_app() {  # [prefix...]
    "$@" "$app_binary" > "$sandbox/app.log" 2>&1 &
    app_pid=$!
    window=""
    wait_until 60 app_window_settled || fail "the window did not open"
    window_x=$geometry_x window_y=$geometry_y
}

# True once the application's window is shown, has the focus (a click on a
# window without it can be lost), and the window manager has placed it: at
# the same place in two looks a moment apart. A window of an application
# killed a moment ago may still be listed: take only one that the X server
# still shows. Sets window and geometry_*.
app_window_settled() {
    window=$(xdotool search --onlyvisible --name "^Quenlor Plugins$" 2>/dev/null | tail -1 || true)
    [ -n "$window" ] && window_focused "$window" && window_settled "$window"
}

# The window manager gives a new window the focus, but not always at once;
# it is asked to when the window is still without it.
window_focused() {  # window
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    xdotool windowactivate "$1" > /dev/null 2>&1 || true
    return 1
}

# True once a window is shown and stays where it is for a moment. Leaves its
# place in geometry_*.
window_settled() {  # window
    local before
    read_geometry "$1" || return 1
    before="$geometry_x $geometry_y $geometry_width $geometry_height"
    sleep 0.3
    read_geometry "$1" || return 1
    [ "$before" = "$geometry_x $geometry_y $geometry_width $geometry_height" ] \
        && xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"
}

# Reads a window's absolute position and size into geometry_x, geometry_y,
# geometry_width and geometry_height. xwininfo, not xdotool: under a
# reparenting window manager xdotool adds the frame's offset a second time.
read_geometry() {  # window
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    geometry_x=$(awk '/Absolute upper-left X/ { print $4 }' <<< "$info")
    geometry_y=$(awk '/Absolute upper-left Y/ { print $4 }' <<< "$info")
    geometry_width=$(awk '/Width:/ { print $2 }' <<< "$info")
    geometry_height=$(awk '/Height:/ { print $2 }' <<< "$info")
}

# Clicks at a point given in the main component's coordinates.
click_at() {  # x y
    xdotool mousemove $((window_x + $1)) $((window_y + $2)) sleep 0.2 click 1
    sleep 0.3
}

# Clicks at a point until a command succeeds, waiting up to the given number
# of seconds after each click: a click that only brings the window forward
# is given again.
click_until() {  # x y seconds command...
    local x=$1 y=$2 seconds=$3
    shift 3
    for _ in 1 2 3; do
        click_at "$x" "$y"
        wait_until "$seconds" "$@" && return 0
    done
    return 1
}

# Keeps a screenshot of the whole screen as test output; the checks below
# read the latest one.
last_shot=""
shot() {  # name
    mkdir -p "$QUENLOR_E2E_SHOTS"
    last_shot="$QUENLOR_E2E_SHOTS/$test_name-$1.png"
    import -window root "$last_shot" 2>/dev/null || true
}

# Waits until a command succeeds, for up to the given number of seconds.
wait_until() {  # seconds command...
    local deadline=$((SECONDS + $1)); shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Counts the pixels of the latest screenshot, in a rectangle given in the main
# component's coordinates, whose colour is within a tolerance (per channel) of
# the given one.
count_colour() {  # x y w h RRGGBB [tolerance]
    convert "$last_shot" -crop "$3x$4+$((window_x + $1))+$((window_y + $2))" +repage -depth 8 txt:- |
        awk -F'[(),]' -v r=$((16#${5:0:2})) -v g=$((16#${5:2:2})) -v b=$((16#${5:4:2})) -v t="${6:-12}" '
            function near(a, b) { return a - b <= t && b - a <= t }
            !/^#/ && near($3, r) && near($4, g) && near($5, b) { n++ }
            END { print n + 0 }'
}

# True when a rectangle of the latest screenshot has at least N pixels of a colour.
has_colour() {  # x y w h RRGGBB [at least, default 1]
    [ "$(count_colour "$1" "$2" "$3" "$4" "$5")" -ge "${6:-1}" ]
}

# Takes screenshots until a rectangle shows a colour, for up to SECONDS.
wait_for_colour() {  # seconds name x y w h RRGGBB [at least]
    local seconds=$1 name=$2
    shift 2
    wait_until "$seconds" shot_has_colour "$name" "$@"
}

shot_has_colour() {  # name x y w h RRGGBB [at least]
    shot "$1"
    shift
    has_colour "$@"
}

# The text in a rectangle of the latest screenshot, read by OCR and reduced to
# lower-case letters and digits so that spacing and punctuation don't matter.
read_text() {  # x y w h
    command -v tesseract > /dev/null || fail "tesseract is needed to read the window (apt-get install tesseract-ocr)"
    convert "$last_shot" -crop "$3x$4+$((window_x + $1))+$((window_y + $2))" +repage \
        -colorspace Gray -negate -resize 300% "$sandbox/ocr.png"
    tesseract "$sandbox/ocr.png" - --psm 6 2>/dev/null | tr -cd '[:alnum:]' | tr '[:upper:]' '[:lower:]'
}

# Fails unless a rectangle of the latest screenshot shows the given text.
expect_text() {  # x y w h text
    local seen wanted
    seen=$(read_text "$1" "$2" "$3" "$4")
    wanted=$(printf '%s' "$5" | tr -cd '[:alnum:]' | tr '[:upper:]' '[:lower:]')
    [[ "$seen" == *"$wanted"* ]] || fail "expected \"$5\" at ($1, $2, $3, $4), read \"$seen\""
}

# Where the application places a product's bundles.
au_folder="$HOME/Library/Audio/Plug-Ins/Components"
vst3_folder="$HOME/Library/Audio/Plug-Ins/VST3"
app_folder="$HOME/Applications"

# Places a package of the server's shop as an earlier install would have:
# its bundles in the plug-in and application folders.
place_package() {  # file name in the shop, e.g. GlassOrgan-2.0.0.zip
    local unpacked="$sandbox/unpacked-$1"
    unzip -q "$QUENLOR_E2E_DATA/products/files/$1" -d "$unpacked"
    mkdir -p "$au_folder" "$vst3_folder" "$app_folder"
    mv "$unpacked"/*.component "$au_folder/"
    mv "$unpacked"/*.vst3 "$vst3_folder/"
    mv "$unpacked"/*.app "$app_folder/"
}

bundle_version() {  # bundle
    sed -n '/CFBundleShortVersionString/{n;s/.*<string>\(.*\)<\/string>.*/\1/p}' "$1/Contents/Info.plist" 2>/dev/null
}

# Fails unless a sample bundle of the given version is in place whole: its
# executable still executable and its symbolic link still a link.
expect_bundle() {  # bundle version
    local name
    name=$(basename "$1"); name=${name%.*}
    [ -d "$1" ] || fail "$1 is missing"
    [ "$(bundle_version "$1")" = "$2" ] || fail "$1 is version '$(bundle_version "$1")', not $2"
    [ -x "$1/Contents/MacOS/$name" ] || fail "$1 lost its executable bit"
    [ "$(readlink "$1/Contents/Resources/current")" = "../MacOS" ] || fail "$1 lost its symbolic link"
    [ "$(cat "$1/Contents/Frameworks/Engine.framework/Engine")" = "engine of $name $2" ] \
        || fail "$1 lost its framework, or the framework's links"
}

# Waits for a message box whose title matches a pattern; sets box.
box=""
find_box() {  # title-pattern
    wait_until 30 box_found "$1" || fail "no message box \"$1\""
    wait_until 30 window_settled "$box" || fail "the message box \"$1\" did not come to rest"
}

box_found() {  # title-pattern
    box=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$box" ]
}

box_gone() {  # title-pattern
    ! xdotool search --onlyvisible --name "$1" > /dev/null 2>&1
}

# Clicks the first or second button of the box found last, and waits until
# it has closed; the look lays the buttons out side by side, centred, near
# the bottom of the box.
answer_box() {  # first|second
    local offset=-24
    [ "$1" = second ] && offset=24
    read_geometry "$box"
    for _ in 1 2 3; do
        xdotool mousemove $((geometry_x + geometry_width / 2 + offset)) \
            $((geometry_y + geometry_height * 95 / 100 - 14)) sleep 0.2 click 1
        wait_until 10 window_closed "$box" && return 0
    done
    fail "the message box stayed open after its $1 button"
}

window_closed() {  # window
    ! xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"
}

# The command-line program, for the scripts that set $cli to it and $out and
# $err to the files that take its output: run without a terminal, its exit
# code in $rc, and the checks on both.
# shellcheck disable=SC2154
qp() {
    set +e
    "$cli" "$@" > "$out" 2> "$err" < /dev/null
    rc=$?
    set -e
}

expect_rc() {  # code what
    [ "$rc" = "$1" ] || fail "$2: exit $rc, not $1. Output: $(cat "$out") Errors: $(cat "$err")"
}

expect_line() {  # file regex what
    grep -Eq -e "$2" "$1" || fail "$3: no line matching '$2' in: $(cat "$1")"
}
