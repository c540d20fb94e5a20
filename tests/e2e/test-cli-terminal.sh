#!/usr/bin/env bash
# The command-line program in a real terminal (tmux) at 200, 80, 60 and 40
# columns, against the reference server's sample shop: the progress line
# fitted to the width, with its bar down to 60 columns, redrawn whole after a
# resize and cleared at Ctrl-C; the list whole at 200 and within 80, 60 and
# 40 columns; the uninstall question on the terminal, in the singular for one
# product, while the results go to a file.
source "$(dirname "$0")/lib.sh"

cli=$(printf '%q' "$QUENLOR_E2E_BUILD/cli/quenlor-plugins")
tmux_socket="$sandbox/tmux"
exit_file="$sandbox/exit-code"

close_terminal() {
    tmux -S "$tmux_socket" kill-server 2>/dev/null || true
}
trap 'close_terminal; cleanup' EXIT

# Runs a shell command in a new terminal of the given width; the terminal
# stays open after it, to be read.
in_terminal() {  # columns command
    close_terminal
    rm -f "$exit_file"
    # A new tmux server has been seen to end at once ("server exited
    # unexpectedly") on a busy machine; a second try starts it.
    for _ in 1 2 3; do
        tmux -S "$tmux_socket" -f /dev/null new-session -d -s cli -x "$1" -y 20 \
            "$2; echo \$? > $(printf '%q' "$exit_file"); sleep 600" 2> "$sandbox/tmux.err" && return 0
        sleep 0.5
    done
    fail "the terminal did not start: $(cat "$sandbox/tmux.err")"
}

# What the terminal shows, wrapped lines joined, so that a line too long
# for the terminal shows as one.
screen() {
    tmux -S "$tmux_socket" capture-pane -p -J -t cli | sed 's/ *$//'
}

wait_for_screen() {  # pattern what
    for _ in $(seq 1 200); do
        screen | grep -Eq -e "$1" && return 0
        sleep 0.1
    done
    fail "$2: no line matching '$1' on the terminal: $(screen)"
}

finished() {  # code what
    wait_until 30 test -s "$exit_file" || fail "$2: the program did not end: $(screen)"
    [ "$(cat "$exit_file")" = "$1" ] || fail "$2: exit $(cat "$exit_file"), not $1: $(screen)"
}

expect_within() {  # columns what
    local long
    long=$(screen | awk -v width="$1" 'length($0) > width')
    [ -z "$long" ] || fail "$2: lines wider than $1 columns: $long"
}

start_server

# --- The progress line at each width: the pieces that fit, never a cut word.
# (Each is read through its name, line_at_<columns>.)
size='[0-9.]+ ([KMG]B|bytes?)'
# shellcheck disable=SC2034
line_at_200="^Glass Organ  \\[[#-]{20}\\] [0-9]+%  Downloading\\.\\.\\. $size of [0-9.]+ MB, about [0-9]+ (s|min) left \\($size/s\\)\$"
# shellcheck disable=SC2034
line_at_80="^Glass Organ  \\[[#-]{20}\\] [0-9]+%  Downloading\\.\\.\\.( $size of [0-9.]+ MB| about [0-9]+ (s|min) left)?\$"
# shellcheck disable=SC2034
line_at_60='^Glass Organ  \[[#-]{20}\] [0-9]+%  Downloading\.\.\.$'
# shellcheck disable=SC2034
line_at_40='^Glass Organ  [0-9]+%  Downloading\.\.\.$'
# The server drips each download and keeps its last byte until the fault is
# lifted: the line keeps being redrawn, and the download is still running
# when Ctrl-C comes, however slowly the terminal is read.
server_post /test/fault '{"fault":"held-drip"}' > /dev/null

for columns in 200 80 60 40; do
    rm -rf "$HOME/Library/Application Support/Quenlor/Quenlor Plugins/Work"   # no resumed download: each run starts from nothing
    in_terminal "$columns" "$cli install glass-organ tidal-delay"
    pattern_name="line_at_$columns"
    wait_for_screen "${!pattern_name}" "the progress line at $columns columns"
    expect_within $((columns - 1)) "the progress line at $columns columns"

    if [ "$columns" = 80 ]; then
        tmux -S "$tmux_socket" resize-window -t cli -x 40
        wait_for_screen "$line_at_40" "the progress line after a resize to 40 columns"
        [ "$(screen | grep -c 'Glass Organ  ')" = 1 ] || fail "a stale progress line after the resize: $(screen)"
    fi

    tmux -S "$tmux_socket" send-keys -t cli C-c
    finished 130 "Ctrl-C at $columns columns"
    screen | grep -q 'Downloading' && fail "the progress line was left behind at $columns columns: $(screen)"
    screen | grep -q '^Glass Organ: Cancelled\.$' || fail "no outcome after Ctrl-C: $(screen)"
    screen | grep -q '^Interrupted\. Not started: Tidal Delay\.$' || fail "Ctrl-C did not name what was not started: $(screen)"
done
server_post /test/fault '{"fault":""}' > /dev/null
[ ! -e "$vst3_folder/Glass Organ.vst3" ] || fail "an interrupted install placed Glass Organ"

# --- The list: Ember Drive under its earlier name makes the widest line.
place_package GlassOrgan-2.0.0.zip
unzip -q "$QUENLOR_E2E_DATA/products/files/EmberDrive-3.0.1.zip" -d "$sandbox/drive"
mv "$sandbox/drive/Ember Drive.component" "$au_folder/EmberDrive.component"
mv "$sandbox/drive/Ember Drive.vst3" "$vst3_folder/EmberDrive.vst3"

in_terminal 200 "$cli list"
finished 0 "list at 200 columns"
screen | grep -Eq '^ID +NAME +VERSION +INSTALLED +STATE$' || fail "the wide list is not whole: $(screen)"
screen | grep -Eq '^ember-drive +Ember Drive +3\.0\.1 +3\.0\.1 \(AU, VST3\) +installed under an earlier name$' \
    || fail "the wide list is not whole: $(screen)"

in_terminal 80 "$cli list"
finished 0 "list at 80 columns"
expect_within 80 "list at 80 columns"
screen | grep -Eq '^ember-drive +Ember Drive +3\.0\.1 +3\.0\.1 AU,VST3 +under an old name$' || fail "the list at 80 columns: $(screen)"

# Narrower, each product on lines of its own; nothing wraps.
for columns in 60 40; do
    in_terminal "$columns" "$cli ls"
    finished 0 "list at $columns columns"
    expect_within "$columns" "list at $columns columns"
    screen | grep -A2 '^ember-drive  Ember Drive$' | tr '\n' '|' | grep -q '^ember-drive  Ember Drive|  latest 3\.0\.1, have 3\.0\.1 AU,VST3|  under an old name|$' \
        || fail "the list at $columns columns: $(screen)"
    screen | grep -q '^  latest 2\.1\.0, have 2\.0\.0 AU,VST3,App$' || fail "the list at $columns columns: $(screen)"
done

# --- The uninstall question: on the terminal, once for all, never in the results.
results="$sandbox/results"
in_terminal 80 "$cli uninstall glass-organ EMBER-drive tidal-delay > $(printf '%q' "$results")"
wait_for_screen '^Uninstall them\? \[y/N\]$' "the question"
screen | grep -q "^These products' AU, VST3 and standalone app" || fail "the question for several products: $(screen)"
screen | grep -q '^  Glass Organ (glass-organ)$' && screen | grep -q '^  Ember Drive (ember-drive)$' \
    || fail "the question does not list the products: $(screen)"
tmux -S "$tmux_socket" send-keys -t cli n Enter
finished 0 "uninstall answered no"
grep -q 'Uninstall' "$results" && fail "the question went to the file: $(cat "$results")"
grep -q '^Tidal Delay: Not installed, so there was nothing to uninstall\.$' "$results" || fail "no notice for the absent one: $(cat "$results")"
grep -q '^Glass Organ: Not uninstalled\.$' "$results" || fail "no outcome for the kept one: $(cat "$results")"
expect_bundle "$au_folder/Glass Organ.component" 2.0.0

in_terminal 80 "$cli uninstall glass-organ"
wait_for_screen '^Uninstall it\? \[y/N\]$' "the question"
screen | grep -q "^This product's AU, VST3 and standalone app (where installed) will be moved to the Trash:$" \
    || fail "the question for one product: $(screen)"
tmux -S "$tmux_socket" send-keys -t cli C-c
finished 130 "Ctrl-C at the question"
expect_bundle "$au_folder/Glass Organ.component" 2.0.0

in_terminal 80 "$cli uninstall glass-organ > $(printf '%q' "$results")"
wait_for_screen '^Uninstall it\? \[y/N\]$' "the question"
tmux -S "$tmux_socket" send-keys -t cli y Enter
finished 0 "uninstall answered yes"
grep -q '^Glass Organ: Uninstalled (moved to the Trash)\.$' "$results" || fail "the result is not in the file: $(cat "$results")"
[ ! -e "$au_folder/Glass Organ.component" ] || fail "Glass Organ was not uninstalled"

echo "PASS ($test_name)"
