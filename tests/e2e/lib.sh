# Shared steps of the end-to-end tests: the real application and the real
# reference server, in a sandboxed home, driven through the X display as a
# user would. Sourced by each tests/e2e/test-*.sh; needs QUENLOR_E2E_BUILD,
# QUENLOR_E2E_DATA, QUENLOR_E2E_PORT and QUENLOR_E2E_SHOTS (see run-all.sh).
set -euo pipefail

app_binary="$QUENLOR_E2E_BUILD/QuenlorPluginsApp_artefacts/RelWithDebInfo/Quenlor Plugins"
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
    "$server_binary" --data "$QUENLOR_E2E_DATA" --port "$QUENLOR_E2E_PORT" --sample --test-controls \
        --demo-password "${QUENLOR_E2E_PASSWORD:-e2e-password}" > "$sandbox/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 1 100); do
        grep -q "listening on" "$sandbox/server.log" && return 0
        sleep 0.1
    done
    cat "$sandbox/server.log"; fail "the reference server did not start"
}

server_post() {  # path json
    curl -sf -X POST -H 'Content-Type: application/json' -d "$2" "http://127.0.0.1:$QUENLOR_E2E_PORT$1"
}

# Starts the application and waits for its window; sets window_x, window_y.
start_app() {
    "$app_binary" > "$sandbox/app.log" 2>&1 &
    app_pid=$!
    for _ in $(seq 1 100); do
        window=$(xdotool search --name "^Quenlor Plugins$" 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "the window did not open"
    sleep 1
    # xwininfo, not xdotool: under a reparenting window manager xdotool adds
    # the frame's offset a second time.
    window_x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { print $4 }')
    window_y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ { print $4 }')
}

# Clicks at a point given in the main component's coordinates.
click_at() {  # x y
    xdotool mousemove $((window_x + $1)) $((window_y + $2)) sleep 0.2 click 1
    sleep 0.3
}

# Keeps a screenshot of the whole screen as test output.
shot() {  # name
    mkdir -p "$QUENLOR_E2E_SHOTS"
    import -window root "$QUENLOR_E2E_SHOTS/$test_name-$1.png" 2>/dev/null || true
}

# Waits until a command succeeds, for up to the given number of seconds.
wait_until() {  # seconds command...
    local limit=$1; shift
    for _ in $(seq 1 $((limit * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
