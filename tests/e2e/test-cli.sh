#!/usr/bin/env bash
# The command-line program against the reference server's sample shop, in the
# sandboxed home: the catalog's failures (exit 3), the list as text and as
# JSON checked against its schema, installs, updates, uninstalls, usage
# errors (exit 2), a tampered package (exit 1), Ctrl-C during a download, a
# login completed through the server's test controls and the beta list it
# opens, and the window and the program on the same product at once.
source "$(dirname "$0")/lib.sh"

repo=$(cd "$(dirname "$0")/../.." && pwd)
cli="$QUENLOR_E2E_BUILD/cli/quenlor-plugins"
session_file="$HOME/Library/Application Support/Quenlor/Quenlor Plugins/session"
out="$sandbox/cli.out" err="$sandbox/cli.err"
cache="$HOME/Library/Application Support/Quenlor/Quenlor Plugins/Work/downloads"

# Runs the program on a pseudo-terminal, with the given answers typed in;
# everything it shows ends up in $out.
qp_on_terminal() {  # answers command-words...
    local answers=$1; shift
    set +e
    printf '%s' "$answers" | python3 "$repo/tests/e2e/on-terminal.py" "$cli" "$@" > "$out" 2>&1
    rc=$?
    set -e
}

# Runs the program without a terminal and presses Ctrl-C once its output has
# a line that matches the pattern; sets rc.
qp_interrupted() {  # pattern command-words...
    local pattern=$1; shift
    PATH="$sandbox/bin:$PATH" "$cli" "$@" > "$out" 2> "$err" < /dev/null &
    local pid=$!
    wait_until 60 grep -q -e "$pattern" "$out" "$err" || fail "$*: no line matching '$pattern' to interrupt: $(cat "$out" "$err")"
    kill -INT "$pid"
    set +e; wait "$pid"; rc=$?; set -e
}

# Checks the JSON document of an install, update or uninstall against its
# schema, and that the products had the given outcomes.
expect_outcomes() {  # command id:outcome...
    python3 - "$repo/cli/outcomes.schema.json" "$out" "$@" <<'PY' || fail "$1 --json: $(cat "$out")"
import json, sys, jsonschema
schema, document = (json.load(open(path)) for path in sys.argv[1:3])
jsonschema.validate(document, schema)
assert document["command"] == sys.argv[3], document
assert [p["id"] + ":" + p["outcome"] for p in document["products"]] == sys.argv[4:], document
PY
}

nothing_placed() {
    for folder in "$au_folder" "$vst3_folder" "$app_folder"; do
        [ -z "$(ls -A "$folder" 2>/dev/null)" ] || fail "something was placed in $folder: $(ls -A "$folder")"
    done
}

# --- Before the server runs: nothing to reach, exit 4 with the window's message,
# and the installed products from the records (none yet).
qp list
expect_rc 4 "list without a server"
[ "$(cat "$err")" = "Couldn't reach the Quenlor server. Check your internet connection." ] || fail "unreachable: '$(cat "$err")'"
expect_line "$out" '^ID +NAME +VERSION +INSTALLED +STATE$' "the list from the records"
[ "$(wc -l < "$out")" -eq 1 ] || fail "the records listed products although none is installed: $(cat "$out")"

qp list -v
expect_rc 4 "list -v without a server"
expect_line "$err" "^Server: 127\.0\.0\.1:$QUENLOR_E2E_PORT \(no answer\)\$" "list -v names the server"

# A --json run that fails before any product still prints one document.
qp install glass-organ --json
expect_rc 3 "install --json without a server"
expect_outcomes install
expect_line "$out" '"code": "catalog-failed"' "install --json without a server"

qp --version
expect_rc 0 "--version"
[ "$(cat "$out")" = "Quenlor Plugins 0.4.2" ] || fail "--version printed '$(cat "$out")'"
qp update
expect_rc 2 "update without ids"

start_server

# --- A catalog whose signature does not match: exit 4, only the records listed.
server_post /test/fault '{"fault":"bad-signature"}' > /dev/null
qp list --json
expect_rc 4 "list with a bad signature"
[ "$(cat "$err")" = "The product list couldn't be verified (its signature doesn't match), so it was ignored." ] \
    || fail "bad signature: '$(cat "$err")'"
grep -q '"products": \[\]' "$out" || fail "list --json listed products although none is recorded: $(cat "$out")"
server_post /test/fault '{"fault":""}' > /dev/null

# --- The beta list without a login: the server's refusal, exit 4.
qp list --channel beta
expect_rc 4 "the beta list without a login"
expect_line "$err" '\(`quenlor-plugins login`\)$' "the refusal names the command"
expect_line "$err" '^That was the beta product list, as --channel asks\. `--channel public` uses the public list\.$' "the channel's origin"
QUENLOR_CHANNEL=beta qp list
expect_rc 4 "the beta list from QUENLOR_CHANNEL"
expect_line "$err" 'beta product list, as QUENLOR_CHANNEL asks' "the channel's origin"
QUENLOR_CHANNEL=PUBLIC qp list
expect_rc 0 "QUENLOR_CHANNEL in capitals"

# The window left on the beta list, without a login: scripts still get the public one.
channel_file="$(dirname "$session_file")/channel"
mkdir -p "$(dirname "$channel_file")"
echo beta > "$channel_file"
qp list
expect_rc 0 "the public list while the window shows the beta one"
expect_line "$err" '^The window shows the beta product list; this uses the public one\. `--channel beta` uses the beta list\.$' "the window's other list"
rm "$channel_file"

# --- The list: Glass Organ 2.0.0 in place, Ember Drive under its earlier name.
place_package GlassOrgan-2.0.0.zip
unzip -q "$QUENLOR_E2E_DATA/products/files/EmberDrive-3.0.1.zip" -d "$sandbox/drive"
mv "$sandbox/drive/Ember Drive.component" "$au_folder/EmberDrive.component"
mv "$sandbox/drive/Ember Drive.vst3" "$vst3_folder/EmberDrive.vst3"

qp list
expect_rc 0 "list"
expect_line "$out" '^ID +NAME +VERSION +INSTALLED +STATE$' "list's heading"
expect_line "$out" '^glass-organ +Glass Organ +2\.1\.0 +2\.0\.0 \(AU, VST3, App\) +update available$' "list"
expect_line "$out" '^tidal-delay +Tidal Delay +1\.4\.2 +- +not installed$' "list"
expect_line "$out" '^ember-drive +Ember Drive +3\.0\.1 +3\.0\.1 \(AU, VST3\) +installed under an earlier name$' "list"
[ ! -s "$err" ] || fail "list wrote errors: $(cat "$err")"

qp list --json
expect_rc 0 "list --json"
python3 - "$repo/cli/list.schema.json" "$out" <<'PY' || fail "list --json does not match its schema: $(cat "$out")"
import json, sys, jsonschema
schema, document = (json.load(open(path)) for path in sys.argv[1:3])
jsonschema.validate(document, schema)
products = {p["id"]: p for p in document["products"]}
assert document["channel"] == "public"
assert list(products) == ["glass-organ", "tidal-delay", "ember-drive"], list(products)
assert products["glass-organ"]["installedVersion"] == "2.0.0"
assert products["glass-organ"]["formats"] == ["AU", "VST3", "App"]
assert products["tidal-delay"]["installedVersion"] is None
assert products["ember-drive"]["state"] == "installed under an earlier name"
assert [p["stateCode"] for p in products.values()] == ["update-available", "not-installed", "installed-under-earlier-name"]
PY

# The words of other tools, and options before the command.
qp --json ls
expect_rc 0 "--json ls"
/usr/bin/python3 -c 'import json, sys; assert len(json.load(open(sys.argv[1]))["products"]) == 3' "$out" || fail "--json ls: $(cat "$out")"
qp list EMBER-drive
expect_rc 0 "list of one id"
[ "$(grep -c . "$out")" = 2 ] && expect_line "$out" '^ember-drive ' "list of one id" || fail "list of one id: $(cat "$out")"
qp info glass-organ
expect_rc 0 "info"
expect_line "$out" '^Glass Organ \(glass-organ\)$' "info"
expect_line "$out" '^  Installed: 2\.0\.0 \(AU, VST3, App\)$' "info"
qp install --all --dry-run --json
expect_rc 0 "install --all online"
expect_outcomes install glass-organ:would-update tidal-delay:would-install ember-drive:would-update

# --- What update --all would do, and --dry-run doing nothing.
qp outdated
expect_rc 1 "outdated with updates"
expect_line "$out" '^glass-organ +Glass Organ +2\.1\.0 +2\.0\.0 \(AU, VST3, App\) +update available$' "outdated"
expect_line "$out" '^ember-drive ' "outdated"
grep -q '^tidal-delay' "$out" && fail "outdated lists a product that is not installed: $(cat "$out")"
qp outdated --json
python3 - "$repo/cli/list.schema.json" "$out" <<'PY' || fail "outdated --json: $(cat "$out")"
import json, sys, jsonschema
schema, document = (json.load(open(path)) for path in sys.argv[1:3])
jsonschema.validate(document, schema)
assert [p["id"] for p in document["products"]] == ["glass-organ", "ember-drive"], document
PY
qp update --all --dry-run --json
expect_rc 0 "update --all --dry-run --json"
expect_outcomes update glass-organ:would-update ember-drive:would-update
qp update --all --dry-run
expect_rc 0 "update --all --dry-run"
expect_line "$out" '^Glass Organ: Would update 2\.0\.0 to 2\.1\.0\.$' "update --all --dry-run"
qp uninstall glass-organ --dry-run
expect_rc 0 "uninstall --dry-run, without a terminal or --yes"
expect_line "$out" '^Glass Organ: Would be uninstalled \(moved to the Trash\)\.$' "uninstall --dry-run"
expect_bundle "$au_folder/Glass Organ.component" 2.0.0

# --- Usage errors: an unknown id runs nothing; uninstall needs --yes without a terminal.
qp install no-such-plugin tidal-delay
expect_rc 2 "install with an unknown id"
expect_line "$err" 'no-such-plugin' "the unknown id's message"
[ ! -e "$vst3_folder/Tidal Delay.vst3" ] || fail "an install with an unknown id installed the others"

qp uninstall glass-organ
expect_rc 2 "uninstall without a terminal or --yes"
expect_line "$err" '--yes' "uninstall without --yes"
expect_bundle "$au_folder/Glass Organ.component" 2.0.0

# --- A tampered package: exit 1, nothing of it placed.
server_post /test/fault '{"fault":"tampered-download"}' > /dev/null
qp install tidal-delay
expect_rc 1 "a tampered install"
expect_line "$err" "^Tidal Delay: The download didn't match its fingerprint" "the tampered install"
[ ! -e "$vst3_folder/Tidal Delay.vst3" ] && [ ! -e "$app_folder/Tidal Delay.app" ] || fail "the tampered package was placed"
server_post /test/fault '{"fault":""}' > /dev/null

# --- Update of two, the first not installed: it fails, and the second still runs.
qp update tidal-delay glass-organ
expect_rc 1 "update of a product not installed and one with an update"
expect_line "$err" '^Tidal Delay: Not installed, so nothing was updated\.' "update of a product not installed"
expect_bundle "$app_folder/Glass Organ.app" 2.1.0
qp update glass-organ
expect_rc 0 "update of an up-to-date product"
expect_line "$out" '^Glass Organ: Up to date\.$' "update of an up-to-date product"
qp update lumen-reverb
expect_rc 2 "update of a product the public list does not have"

# --- Install without a terminal: plain lines per step, then the outcome.
qp install tidal-delay --no-app
expect_rc 0 "install tidal-delay"
expect_line "$err" '^Tidal Delay: Connecting\.\.\.$' "install's steps"
expect_line "$err" '^Tidal Delay: Unpacking\.\.\.$' "install's steps"
expect_line "$out" "^Tidal Delay: Installed version 1\.4\.2\. Rescan plug-ins in your DAW if it's open\.$" "install's outcome"
grep -q $'\r' "$out" "$err" && fail "install redrew a line without a terminal"
expect_bundle "$vst3_folder/Tidal Delay.vst3" 1.4.2
[ ! -e "$app_folder/Tidal Delay.app" ] || fail "--no-app installed the standalone app"

# A later install, with the app asked for as it is by default, adds the app
# that --no-app left out, once.
qp install tidal-delay --json
expect_rc 0 "install adding the app"
expect_outcomes install tidal-delay:updated
expect_bundle "$app_folder/Tidal Delay.app" 1.4.2
qp install tidal-delay --json
expect_outcomes install tidal-delay:up-to-date

# --- update --all, on a terminal: a slow download's progress line is redrawn in place.
rm -rf "$au_folder/Glass Organ.component" "$vst3_folder/Glass Organ.vst3" "$app_folder/Glass Organ.app"
place_package GlassOrgan-2.0.0.zip
# An earlier install left its package in the download cache, for a repair;
# this update must download.
rm -rf "$cache"
server_post /test/fault '{"fault":"slow-download"}' > /dev/null
qp_on_terminal "" update --all
server_post /test/fault '{"fault":""}' > /dev/null
expect_rc 0 "update --all"
grep -q $'\r\e\[2K' "$out" || fail "no line was redrawn on the terminal: $(cat -v "$out")"
grep -q 'Glass Organ  \[#*-*\] *[0-9]*%  Downloading\.\.\. ' "$out" || fail "no progress bar on the terminal: $(cat -v "$out")"
grep -q 'Glass Organ: Installed version 2.1.0' "$out" || fail "update --all did not update Glass Organ: $(cat -v "$out")"
grep -q 'Ember Drive: Installed version 3.0.1' "$out" || fail "update --all did not move Ember Drive to its name: $(cat -v "$out")"
expect_bundle "$app_folder/Glass Organ.app" 2.1.0
expect_bundle "$vst3_folder/Ember Drive.vst3" 3.0.1
[ ! -e "$vst3_folder/EmberDrive.vst3" ] || fail "the earlier Ember Drive was left in place"
qp upgrade --all
expect_rc 0 "update --all with nothing to update"
expect_line "$err" '^Everything is up to date\.$' "update --all with nothing to update"
qp outdated
expect_rc 0 "outdated with nothing to update"
[ ! -s "$out" ] || fail "outdated printed a table with nothing in it: $(cat "$out")"
expect_line "$err" '^Everything is up to date\.$' "outdated with nothing to update"

# --- In a set -e script, what is already so is no failure; a result that
# can't be written (a full disk, a reader gone) is one.
bash -euo pipefail -c '
    "$1" update --all
    "$1" install glass-organ
    "$1" logout
    "$1" log -n 1
' set-up "$cli" > "$out" 2> "$err" < /dev/null || fail "a set-up script of things already done stopped: $(cat "$err")"
set +e
"$cli" list > /dev/full 2> "$err"; rc=$?
"$cli" list 2> "$err.pipe" | true; pipe_rc=${PIPESTATUS[0]}
set -e
expect_rc 1 "list into a full disk"
expect_line "$err" "couldn't write the output" "list into a full disk"
[ "$pipe_rc" = 1 ] || fail "list into a closed pipe: exit $pipe_rc, not 1: $(cat "$err.pipe")"

# --- Uninstall: answered "no" on a terminal keeps it; --yes moves it to the Trash.
qp_on_terminal $'n\n' uninstall tidal-delay
expect_rc 0 "uninstall answered no"
grep -q '^  Tidal Delay (tidal-delay)' "$out" && grep -q 'Uninstall it? \[y/N\]' "$out" || fail "uninstall did not ask: $(cat -v "$out")"
[ -d "$vst3_folder/Tidal Delay.vst3" ] || fail "uninstall answered no removed Tidal Delay"

# Another program installing the product holds its work folder's lock: the
# uninstall is refused and the bundles stay.
tidal_work="$HOME/Library/Application Support/Quenlor/Quenlor Plugins/Work/install-tidal-delay"
mkdir -p "$tidal_work"
flock "$tidal_work/lock" sleep 60 &
holder=$!
wait_until 30 bash -c "! flock -n '$tidal_work/lock' true" || fail "the stand-in installer did not take the lock"
qp uninstall tidal-delay --yes
kill "$holder"; wait "$holder" 2>/dev/null || true
expect_rc 1 "uninstall while another program installs"
expect_line "$err" '^Tidal Delay: Nothing was uninstalled: the product was being installed\.$' "the busy uninstall"
[ -d "$vst3_folder/Tidal Delay.vst3" ] || fail "the busy uninstall removed Tidal Delay"
rm -rf "$tidal_work"

# With --wait, the uninstall waits for the other program, and then runs.
# The stand-in holds the lock until the program has said that it waits.
drive_work="$HOME/Library/Application Support/Quenlor/Quenlor Plugins/Work/install-ember-drive"
let_go="$sandbox/let-the-install-go"
mkdir -p "$drive_work"
flock "$drive_work/lock" bash -c 'while [ ! -e "$0" ]; do sleep 0.1; done' "$let_go" &
holder=$!
wait_until 30 bash -c "! flock -n '$drive_work/lock' true" || fail "the stand-in installer did not take the lock"
(wait_until 120 grep -q '^Waiting for another install' "$err"; touch "$let_go") &
qp uninstall ember-drive --yes --wait
wait "$holder" 2>/dev/null || true
expect_rc 0 "uninstall --yes --wait"
expect_line "$err" '^Waiting for another install of Ember Drive to finish \(up to 10 min\)\.\.\.$' "uninstall --wait"
expect_line "$out" '^Ember Drive: Uninstalled \(moved to the Trash\)\.$' "uninstall --wait"
rm -rf "$drive_work"

qp uninstall tidal-delay --yes
expect_rc 0 "uninstall --yes"
[ ! -e "$tidal_work" ] || fail "uninstall left the work folder it locked"
expect_line "$out" '^Tidal Delay: Uninstalled \(moved to the Trash\)\.$' "uninstall --yes"
[ ! -e "$vst3_folder/Tidal Delay.vst3" ] || fail "uninstall --yes left Tidal Delay in place"
# The Linux stand-in's Trash is in the sandboxed home; the Mac's is the
# system's own, outside it.
if [ "$(uname -s)" = Linux ]; then
    [ -n "$(find "$HOME/.local/share/Trash/files" -maxdepth 1 -name 'Tidal Delay*')" ] || fail "Tidal Delay is not in the Trash"
fi
qp uninstall TIDAL-delay --yes
expect_rc 0 "uninstall of a product not installed"
expect_line "$out" '^Tidal Delay: Not installed, so there was nothing to uninstall\.$' "uninstall of a product not installed"
qp uninstall tidal-delay --yes --json
expect_outcomes uninstall tidal-delay:not-installed

# --- Ctrl-C during a download: cancelled cleanly, nothing placed, the next install works.
# The download comes slowly, so that its progress is shown, and is held
# halfway, so that it is still running when Ctrl-C comes.
server_post /test/fault '{"fault":"slow-download"}' > /dev/null
hold_download $(($(stat -c %s "$QUENLOR_E2E_DATA/products/files/TidalDelay-1.4.2.zip") / 2))
qp_interrupted '^Tidal Delay: Downloading' install tidal-delay glass-organ
release_download
expect_rc 130 "an install stopped with Ctrl-C"
expect_line "$err" '^Tidal Delay: Cancelled\.$' "the stopped install"
expect_line "$err" '^Interrupted\. Not started: Glass Organ\.$' "what Ctrl-C left out"
[ ! -e "$vst3_folder/Tidal Delay.vst3" ] || fail "the stopped install placed Tidal Delay"

# --- The window and the program on the same product at once: the second is
# told so and leaves the first alone. The program's install shows in the window.
server_post /test/fault '{"fault":""}' > /dev/null
qp install tidal-delay glass-organ --json --quiet
expect_rc 0 "install after the stopped one"
[ ! -s "$err" ] || fail "install --quiet showed progress: $(cat "$err")"
expect_outcomes install tidal-delay:installed glass-organ:up-to-date
rm -rf "$au_folder/Glass Organ.component" "$vst3_folder/Glass Organ.vst3" "$app_folder/Glass Organ.app"
rm -rf "$cache"
# The window is driven through the X display (xdotool, ImageMagick), so on
# Linux only; elsewhere the program installs the product by itself, and what
# follows finds the same state.
if [ "$(uname -s)" = Linux ]; then
    hold_download $(($(stat -c %s "$QUENLOR_E2E_DATA/products/files/GlassOrgan-2.1.0.zip") / 2))
    start_app

    # Logged out, the list starts at y 144; Glass Organ, not installed, is 148
    # high, Tidal Delay 12 below it; its state pill is 71 below the row's top.
    row1=144 row2=304
    wait_for_colour 60 cli-installed 622 $((row1 + 29)) 96 32 f2a93b 500 || fail "Glass Organ shows no Install button"
    expect_text 132 $((row2 + 71)) 120 22 "Up to date"

    # The server holds the window's download halfway, so that its job owns the
    # product while the program asks for the same, and lets it go on afterwards.
    work_folder="$HOME/Library/Application Support/Quenlor/Quenlor Plugins/Work/install-glass-organ"
    click_until 670 $((row1 + 45)) 30 download_held || fail "the window's install did not start"
    qp install glass-organ
    expect_rc 1 "install while the window installs the same product"
    expect_line "$err" '^Glass Organ is already being installed\. Try again when it has finished, or add --wait to wait for it\.$' "the busy product"

    # With --wait the program waits for the window's install, then finds the
    # product current and installs nothing.
    "$cli" install glass-organ --wait --json > "$out.wait" 2> "$err.wait" < /dev/null &
    wait_pid=$!
    wait_until 30 grep -q '^Waiting for another install of Glass Organ' "$err.wait" || fail "install --wait did not wait: $(cat "$err.wait")"
    release_download
    set +e; wait "$wait_pid"; rc=$?; set -e
    cp "$out.wait" "$out"; cp "$err.wait" "$err"
    expect_rc 0 "install --wait after the window's install"
    expect_outcomes install glass-organ:up-to-date
    wait_until 120 test ! -e "$work_folder" || fail "the window's install did not finish"
    expect_bundle "$au_folder/Glass Organ.component" 2.1.0
    expect_bundle "$app_folder/Glass Organ.app" 2.1.0
else
    echo "SKIP ($test_name): the window and the program at once: the window is driven through X11, on Linux only"
    qp install glass-organ
    expect_rc 0 "install of Glass Organ"
fi

# What the window installed, the program lists as installed.
qp list
expect_line "$out" '^glass-organ +Glass Organ +2\.1\.0 +2\.1\.0 \(AU, VST3, App\) +up to date$' "the window's install in the list"

# What the program uninstalls, the window shows without a refresh.
qp uninstall tidal-delay --yes
expect_rc 0 "the program's uninstall beside the window"
program_uninstalled() {
    shot "program-uninstalled"
    [[ "$(read_text 132 $((row2 + 71)) 120 22)" == *notinstalled* ]]
}
if [ -n "$app_pid" ]; then
    wait_until 30 program_uninstalled || fail "the window still shows Tidal Delay installed after the program's uninstall"
fi

# --- Login through the server's test controls, then the beta list with the
# session. On Linux the system's opener (xdg-open) is replaced by one that
# records the address; the Mac opens addresses through NSWorkspace, which
# nothing on the PATH stands in for, so there the login opens no browser.
if [ -n "$app_pid" ]; then
    kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=""
fi
server_post /test/fault '{"fault":""}' > /dev/null
mkdir -p "$sandbox/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s/opened"\n' "$sandbox" > "$sandbox/bin/xdg-open"
chmod +x "$sandbox/bin/xdg-open"

# With --no-browser nothing is opened; Ctrl-C cancels the login.
qp_interrupted '^Your login code: ' login --no-browser
expect_rc 130 "a login cancelled with Ctrl-C"
expect_line "$err" '^Login cancelled\.$' "the cancelled login"
[ ! -e "$sandbox/opened" ] || fail "login --no-browser opened $(cat "$sandbox/opened")"
[ ! -e "$session_file" ] || fail "a cancelled login stored a session"

if [ "$(uname -s)" = Linux ]; then
    PATH="$sandbox/bin:$PATH" "$cli" login > "$out" 2> "$err" < /dev/null &
else
    "$cli" login --no-browser > "$out" 2> "$err" < /dev/null &
fi
cli_pid=$!
wait_until 60 grep -q '^Your login code: [0-9]\{3\} [0-9]\{3\}$' "$out" || fail "login showed no code: $(cat "$out" "$err")"
expect_line "$out" "^http://127\.0\.0\.1:$QUENLOR_E2E_PORT/store/login[^ ;]*$" "the login address on its own line"
if [ "$(uname -s)" = Linux ]; then
    wait_until 30 test -s "$sandbox/opened" || fail "login did not open the browser"
    grep -q "^http://127\.0\.0\.1:$QUENLOR_E2E_PORT/store/login" "$sandbox/opened" || fail "the browser was opened on $(cat "$sandbox/opened")"
fi
login_id=$(curl -sf "http://127.0.0.1:$QUENLOR_E2E_PORT/test/last-login" | sed -n 's/.*"loginId":"\([^"]*\)".*/\1/p')
server_post /test/complete-login "{\"loginId\":\"$login_id\",\"email\":\"demo@quenlor.test\"}" > /dev/null
set +e; wait "$cli_pid"; rc=$?; set -e
expect_rc 0 "login"
expect_line "$out" '^Logged in as demo@quenlor\.test\.$' "login"
[ "$(stat -c %a "$session_file")" = 600 ] || fail "the session file has mode $(stat -c %a "$session_file"), not 600"

qp whoami
expect_rc 0 "whoami"
[ "$(cat "$out")" = "demo@quenlor.test" ] || fail "whoami printed '$(cat "$out")'"
qp login
expect_rc 0 "login when logged in"
expect_line "$err" "^You're logged in already" "login when logged in"

# --- --verbose after a server's failure names the host and the HTTP status,
# never the session or the download's address.
session=$(head -1 "$session_file")
server_post /test/fault '{"fault":"download-status","status":502}' > /dev/null
qp install lumen-reverb --channel beta -v
expect_rc 1 "a download that the server answers with 502"
expect_line "$err" '^Lumen Reverb: The download server is busy \(error 502\)\. ' "the download's 502"
expect_line "$err" "^Server: 127\.0\.0\.1:$QUENLOR_E2E_PORT \(HTTP 502\)\$" "install -v after a 502"
cat "$err" > "$sandbox/verbose.err"
server_post /test/fault '{"fault":"html-status"}' > /dev/null
qp whoami -v
expect_rc 1 "whoami when the server answers 502"
expect_line "$err" "^Server: 127\.0\.0\.1:$QUENLOR_E2E_PORT \(HTTP 502\)\$" "whoami -v after a 502"
cat "$err" >> "$sandbox/verbose.err"
qp list --channel beta -v
expect_rc 4 "the beta list when the server answers 502"
expect_line "$err" '^The Quenlor server refused \(error 502\)\.$' "the list's 502"
expect_line "$err" "^Server: 127\.0\.0\.1:$QUENLOR_E2E_PORT \(HTTP 502\)\$" "list -v after a 502"
server_post /test/fault '{"fault":""}' > /dev/null
cat "$err" >> "$sandbox/verbose.err"
! grep -q -e "$session" -e '/v1/' -e 'Lumen%20Reverb\|LumenReverb' "$sandbox/verbose.err" || fail "-v showed a secret: $(cat "$sandbox/verbose.err")"

qp list --channel beta --json
expect_rc 0 "the beta list"
grep -q '"id": "lumen-reverb"' "$out" || fail "the beta list has no Lumen Reverb: $(cat "$out")"
grep -q '"channel": "beta"' "$out" || fail "the beta list says another channel"
last_catalog=$(curl -sf "http://127.0.0.1:$QUENLOR_E2E_PORT/test/last-catalog-request")
[[ "$last_catalog" == *"\"session\":\"$(head -1 "$session_file")\""* ]] || fail "the beta list was not asked with the session: $last_catalog"

session=$(head -1 "$session_file")
qp logout
expect_rc 0 "logout"
[ ! -e "$session_file" ] || fail "the session file is still there after the logout"
qp whoami
expect_rc 1 "whoami logged out"

# --- The support log that the window and the program share: its newest entries.
qp log -n 40
expect_rc 0 "log"
expect_line "$out" '  install  tidal-delay  .*  failed  The download didn.t match its fingerprint' "the tampered install in the log"
expect_line "$out" '  update  glass-organ  2\.0\.0 -> 2\.1\.0  .*  ok  Installed version 2\.1\.0\.' "the program's update in the log"
expect_line "$out" '  install  glass-organ  .*  ok  ' "the window's install in the log"
expect_line "$out" '  uninstall  tidal-delay  .*  ok  Uninstalled \(moved to the Trash\)\.' "the uninstall in the log"
expect_line "$out" '  login  .*ok' "the login in the log"
grep -q "$session" "$out" && fail "the log holds the session token"
qp log -n 1
[ "$(wc -l < "$out")" = 1 ] && grep -q '  logout  ' "$out" || fail "log -n 1 is not the logout: $(cat "$out")"

echo "PASS ($test_name)"
