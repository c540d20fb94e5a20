#!/usr/bin/env bash
# A root run of the program against a user's home, then the user's own runs:
# a lock, a folder or a plug-in folder that root left behind is named with
# its path, its owner and the command that gives it back, and never taken
# for an install that runs. The user is "nobody", with the sandbox as home.
source "$(dirname "$0")/lib.sh"

cli="$QUENLOR_E2E_BUILD/cli/quenlor-plugins"
out="$sandbox/cli.out" err="$sandbox/cli.err"
data_folder="$HOME/Library/Application Support/Quenlor/Quenlor Plugins"
user=nobody

# Fails unless the file holds the text as it stands.
expect_words() {  # file text what
    grep -qF -- "$2" "$1" || fail "$3: no \"$2\" in: $(cat "$1")"
}

# The program as the user, in the same home.
qp_user() {
    set +e
    setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups --inh-caps=-all \
        env HOME="$HOME" "$cli" "$@" > "$out" 2> "$err" < /dev/null
    rc=$?
    set -e
}

chmod 755 "$sandbox"
start_server

# --- Root installs Glass Organ into the user's home: the data folder, its
# work folder and the product's lock are root's from then on.
mkdir -p "$HOME/Library/Application Support/Quenlor"
chown -R "$user" "$HOME"
qp install glass-organ --no-app
expect_rc 0 "root's install"
[ "$(stat -c %U "$data_folder")" = root ] || fail "the data folder is not root's after root's run"
mkdir -p "$data_folder/Work/install-glass-organ" "$data_folder/Work/install-tidal-delay"
touch "$data_folder/Work/install-glass-organ/lock" "$data_folder/Work/install-tidal-delay/lock"
chmod 600 "$data_folder/Work/install-glass-organ/lock" "$data_folder/Work/install-tidal-delay/lock"

fix="\"$data_folder\" is owned by another user (root): run \`sudo chown -R \$USER \"$data_folder\"\`, or remove it as that user, and try again."

qp_user uninstall glass-organ -y
expect_rc 1 "the user's uninstall of root's install"
grep -q "being installed" "$err" && fail "a lock that can't be opened was taken for an install: $(cat "$err")"
expect_words "$err" "Glass Organ: Nothing was uninstalled: $fix" "the uninstall names the folder and the fix"

# With --wait, nothing is waited for: nobody holds the lock.
started=$SECONDS
qp_user install tidal-delay --wait
expect_rc 1 "the user's install beside root's lock"
[ $((SECONDS - started)) -lt 60 ] || fail "the install waited for a lock nobody holds"
grep -q "Waiting for another install" "$err" && fail "the install waited for a lock nobody holds: $(cat "$err")"
expect_words "$err" "Tidal Delay: Couldn't install Tidal Delay: $fix" "the install names the folder and the fix"

# --- The user takes the home back as told, but root made the VST3 folder.
chown -R "$user" "$HOME"
rm -rf "$vst3_folder"
mkdir -p "$vst3_folder"
qp_user install tidal-delay -v
expect_rc 1 "an install into root's VST3 folder"
vst3_fix="Couldn't install Tidal Delay.vst3: \"$vst3_folder\" is owned by another user (root): run \`sudo chown -R \$USER \"$vst3_folder\"\`, or remove it as that user, and try again. Everything was put back the way it was."
expect_words "$err" "$vst3_fix" "the install names the VST3 folder and the fix"
[ ! -e "$HOME/Library/Audio/Plug-Ins/Components/Tidal Delay.component" ] || fail "the install left the AU behind"

qp_user log -n 1
expect_rc 0 "the user's log"
expect_words "$out" "failed  $vst3_fix" "the support log names the VST3 folder"

echo "PASS ($test_name)"
