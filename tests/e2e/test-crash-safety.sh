#!/usr/bin/env bash
# Kills the application (SIGKILL) at 30 moments of installing or updating
# Glass Organ, spread over the download, the unpacking and the placing of
# its bundles. After each kill, and again after the next start and install,
# every bundle of the product must be whole (of either version), the Trash
# must hold nothing, and after that install no work folder may be left.
source "$(dirname "$0")/lib.sh"

product="Glass Organ"
components="$HOME/Library/Audio/Plug-Ins/Components"
vst3s="$HOME/Library/Audio/Plug-Ins/VST3"
apps="$HOME/Applications"
work_root="$HOME/.cache/Quenlor Plugins"
work="$work_root/install-glass-organ"
trash="$HOME/.local/share/Trash"
package_size=$(stat -c %s "$QUENLOR_E2E_DATA/products/files/GlassOrgan-2.1.0.zip")

# The moments, each watched for as tightly as the file system allows. Those
# of the placing step name the first bundle moved aside on an update, or the
# first put in place on a first install.
moments=(
    work-folder package 20% 40% 60% 80% downloaded
    unpacked unpacked-au unpacked-vst3 unpacked-app
    first-aside au-placed vst3-placed app-placed
)

# Watches the work folder and kills the application when a moment comes;
# prints "hit" or, when the install ended first, "missed".
cat > "$sandbox/kill-when.py" <<'EOF'
import os, signal, sys, time

pid, moment, work, size = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
components, vst3s, apps, update = sys.argv[5], sys.argv[6], sys.argv[7], sys.argv[8] == "update"
name = "Glass Organ"
unpacked = os.path.join(work, "unpacked")
package = os.path.join(work, "package.zip")

def grown(fraction):
    try:
        return os.path.getsize(package) >= fraction * size
    except OSError:
        return False

def exists(*parts):
    return os.path.lexists(os.path.join(*parts))

conditions = {
    "work-folder": lambda: os.path.isdir(work),
    "package": lambda: exists(package),
    "20%": lambda: grown(0.2),
    "40%": lambda: grown(0.4),
    "60%": lambda: grown(0.6),
    "80%": lambda: grown(0.8),
    "downloaded": lambda: grown(1.0),
    "unpacked": lambda: os.path.isdir(unpacked),
    "unpacked-au": lambda: exists(unpacked, name + ".component", "Contents", "Info.plist"),
    "unpacked-vst3": lambda: exists(unpacked, name + ".vst3", "Contents", "Info.plist"),
    "unpacked-app": lambda: exists(unpacked, name + ".app", "Contents", "Info.plist"),
    "first-aside": (lambda: exists(work, "old-" + name + ".component")) if update
                   else (lambda: exists(components, name + ".component")),
    "au-placed": lambda: exists(unpacked, name + ".vst3") and not exists(unpacked, name + ".component"),
    "vst3-placed": lambda: exists(unpacked, name + ".app") and not exists(unpacked, name + ".vst3"),
    "app-placed": lambda: os.path.isdir(unpacked) and not exists(unpacked, name + ".app"),
}

condition = conditions[moment]
seen_work = False
deadline = time.monotonic() + 30

while time.monotonic() < deadline:
    if condition():
        os.kill(pid, signal.SIGKILL)
        print("hit")
        sys.exit(0)
    if os.path.isdir(work):
        seen_work = True
    elif seen_work:
        break

os.kill(pid, signal.SIGKILL)
print("missed")
EOF

installed_version() {  # what the application shows: the first bundle found
    local bundle
    for bundle in "$components/$product.component" "$vst3s/$product.vst3" "$apps/$product.app"; do
        if [ -d "$bundle" ]; then
            sed -n '/CFBundleShortVersionString/{n;s/.*<string>\(.*\)<\/string>.*/\1/p}' "$bundle/Contents/Info.plist"
            return
        fi
    done
}

shows_new_version() {
    [ "$(installed_version)" = 2.1.0 ]
}

# A whole bundle: its property list with one of the two versions, its
# executable, its resource and the link inside it.
bundle_whole() {  # bundle format
    local bundle=$1 format=$2
    grep -qE '<string>2\.(0|1)\.0</string>' "$bundle/Contents/Info.plist" 2>/dev/null \
        && [ -x "$bundle/Contents/MacOS/$product" ] \
        && [ "$(stat -c %s "$bundle/Contents/Resources/$format.bin" 2>/dev/null)" = 786432 ] \
        && [ "$(readlink "$bundle/Contents/Resources/current")" = "../MacOS" ]
}

# Each format is either whole in its place, or (after a kill between two
# moves) whole in the work folder, where the next install puts it back.
check_bundles() {  # when
    local when=$1 folder format bundle
    for entry in "$components|component|au" "$vst3s|vst3|vst3" "$apps|app|app"; do
        IFS='|' read -r folder format _ <<< "$entry"
        bundle="$folder/$product.$format"
        if [ -e "$bundle" ] || [ -L "$bundle" ]; then
            bundle_whole "$bundle" "$format" || fail "$when: $bundle is not whole"
        elif [ -e "$work/old-$product.$format" ]; then
            bundle_whole "$work/old-$product.$format" "$format" || fail "$when: the previous $format bundle is not whole"
            aside=$((aside + 1))
        fi
    done
}

check_trash_empty() {  # when
    if [ -d "$trash/files" ] && [ -n "$(ls -A "$trash/files")" ]; then
        fail "$1: the Trash holds $(ls -A "$trash/files" | tr '\n' ' ')"
    fi
}

preinstall_previous_version() {
    local unpacked="$sandbox/previous"
    rm -rf "$unpacked" && mkdir -p "$unpacked" "$components" "$vst3s" "$apps"
    unzip -q "$QUENLOR_E2E_DATA/products/files/GlassOrgan-2.0.0.zip" -d "$unpacked"
    mv "$unpacked/$product.component" "$components/"
    mv "$unpacked/$product.vst3" "$vst3s/"
    mv "$unpacked/$product.app" "$apps/"
}

# Starts the application and waits for its first catalog, so that the rows
# are there to be clicked.
start_app_with_list() {
    local catalogs
    catalogs=$(grep -c "GET /v1/catalog" "$sandbox/server.log" || true)
    start_app
    wait_until 20 catalog_served_since "$catalogs" || fail "the application did not load the catalog"
    sleep 1
}

catalog_served_since() {  # count
    [ "$(grep -c "GET /v1/catalog" "$sandbox/server.log" || true)" -gt "$1" ]
}

# A killed application's window can outlive it for a moment; the next start
# must not find it.
stop_app() {  # signal
    kill "-$1" "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    wait_until 10 no_window || fail "the window of the stopped application stayed"
}

no_window() {
    [ -z "$(xdotool search --name "^Quenlor Plugins$" 2>/dev/null || true)" ]
}

# Clicks the main button until the install has begun.
start_install() {  # what
    for _ in 1 2 3; do
        click_main_button || fail "$1: no Install or Update button"
        wait_until 5 install_began && return 0
    done
    fail "$1: the install did not begin"
}

install_began() {
    [ -d "$work" ] || shows_new_version
}

# The main button of the first row, for a product that is installed or not
# (logged out, the list starts at y 144; its button is centred 29 + 16 below).
click_main_button() {
    case "$(installed_version)" in
        "")      click_at 670 189 ;;
        2.0.0)   click_at 630 189 ;;
        *)       return 1 ;;
    esac
}

start_server

cases=0 hits=0 misses=0 aside=0 reinstalls=0
for mode in update install; do
    for moment in "${moments[@]}"; do
        cases=$((cases + 1))
        rm -rf "$HOME/Library" "$apps" "$work_root" "$trash"
        [ "$mode" = update ] && preinstall_previous_version

        server_post /test/fault '{"fault": "slow-download"}' > /dev/null
        start_app_with_list
        python3 "$sandbox/kill-when.py" "$app_pid" "$moment" "$work" "$package_size" \
            "$components" "$vst3s" "$apps" "$mode" > "$sandbox/outcome" &
        watcher=$!
        start_install "$mode/$moment"
        wait "$watcher"
        outcome=$(cat "$sandbox/outcome")
        stop_app KILL
        [ "$outcome" = hit ] && hits=$((hits + 1)) || misses=$((misses + 1))

        check_bundles "$mode/$moment, after the kill"
        check_trash_empty "$mode/$moment, after the kill"

        # The next start and install, at full speed.
        server_post /test/fault '{"fault": ""}' > /dev/null
        start_app_with_list
        if ! shows_new_version; then
            start_install "$mode/$moment, the next install"
            reinstalls=$((reinstalls + 1))
            wait_until 30 shows_new_version || fail "$mode/$moment: the next install did not finish"
            wait_until 10 [ ! -e "$work" ] || fail "$mode/$moment: the next install left its work folder"
        fi
        check_bundles "$mode/$moment, after the next install"
        check_trash_empty "$mode/$moment, after the next install"
        [ -d "$components/$product.component" ] && [ -d "$vst3s/$product.vst3" ] \
            || fail "$mode/$moment: a plug-in bundle is missing after the next install"
        [ -e "$work" ] && fail "$mode/$moment: a work folder remains after the next start"
        stop_app TERM
        echo "$mode/$moment: $outcome"
    done
done

echo "crash safety: $cases cases ($hits killed at their moment, $misses after the install ended;" \
     "$aside bundles found moved aside; $reinstalls installs after the kill)"
