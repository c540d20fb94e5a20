#!/usr/bin/env bash
# Kills the application (SIGKILL) at chosen moments of installing or updating
# Glass Organ: during the download and the unpacking, after each move of a
# bundle, at the step that makes the install final, during the clean-up that
# follows it, and during the recovery at the next start. After each kill, and
# again after the next start and install, every bundle of the product must be
# whole (of either version), the Trash must hold nothing, and after that
# install no work folder may be left; once the install was final, it must
# never be undone. A kill that misses its moment fails the test.
#
# The update is also killed with the VST3 folder a link to another file
# system, where the new bundle is copied beside its place before the moves.
# And at the step that makes the install final, no file of a placed bundle
# may still wait to reach the disk, as a power cut would then empty it.
source "$(dirname "$0")/lib.sh"

product="Glass Organ"
components="$HOME/Library/Audio/Plug-Ins/Components"
vst3s="$HOME/Library/Audio/Plug-Ins/VST3"
apps="$HOME/Applications"
work_root="$HOME/Library/Application Support/Quenlor/Quenlor Plugins/Work"
work="$work_root/install-glass-organ"
trash="$HOME/.local/share/Trash"
package_size=$(stat -c %s "$QUENLOR_E2E_DATA/products/files/GlassOrgan-2.1.0.zip")
# The download grows in the download cache beside the work folders; only the
# whole, checked package moves into the work folder.
partial="$work_root/downloads/$(sha256sum "$QUENLOR_E2E_DATA/products/files/GlassOrgan-2.1.0.zip" | cut -d' ' -f1).part"

# The moments. Those in the middle of the download are held: the server
# pauses the download at a byte until the application, having saved the
# bytes before it, has been killed. The others are exact: kill-at.c kills the
# application right after the Nth call of a kind on a matching path, made by
# it or by the unpacker it started ("call|path|N").
declare -A held=([package]=65536 [50%]=$((package_size / 2)))
declare -A exact=(
    [work-folder]="mkdir|/install-glass-organ|1"
    [downloaded]="rename|/install-glass-organ|1"
    [unpacked]="mkdir|/install-glass-organ/unpacked|1"
    [unpacked-vst3]="mkdir|/unpacked/$product.vst3|1"
    [aside-folder]="mkdir|/.install-glass-organ-|1"
    [copying]="mkdir|/.install-glass-organ-|3"
    [cleanup-start]="remove|/finished-install-glass-organ|1"
    [cleanup-middle]="remove|/finished-install-glass-organ|25"
)
# Bundle moves, then the rename that makes the install final: six moves on
# an update (each bundle aside, then the new one in), three on a first install.
# The first rename into the work folder is the checked package arriving from
# the download cache, so the moves count from the second. On another volume,
# the moves go through the hidden folder beside the bundle's place, whose
# name holds the work folder's.
for n in 1 2 3 4 5 6 7; do exact[move-$n]="rename|install-glass-organ|$((n + 1))"; done
update_moments=(work-folder package 50% downloaded unpacked unpacked-vst3
                move-1 move-2 move-3 move-4 move-5 move-6 move-7 cleanup-start cleanup-middle)
install_moments=(work-folder package 50% downloaded unpacked unpacked-vst3 move-1 move-2 move-3 move-4)
other_volume_moments=(unpacked-vst3 aside-folder copying move-1 move-2 move-3 move-4 move-5 move-6 move-7
                      cleanup-start cleanup-middle)

# Moments after which the install was final; at the first of them, the
# files of the bundles must all have reached the disk.
final_moments=" update/move-7 update/cleanup-start update/cleanup-middle install/move-4
                other-volume/move-7 other-volume/cleanup-start other-volume/cleanup-middle "
made_final=" update/move-7 install/move-4 other-volume/move-7 "

# Kills of the recovery at the next start, before the start that completes
# it: a roll-back (two moves into it, then three) and a clean-up.
declare -A recovery_kills=(
    [update/move-4]="rename|install-glass-organ|1 rename|install-glass-organ|3"
    [update/cleanup-middle]="remove|/finished-install-glass-organ|10"
    [other-volume/move-4]="rename|install-glass-organ|1 rename|install-glass-organ|3"
)

# The other file system, for the VST3 folder of the other-volume cases.
other_volume=$(mktemp -d /dev/shm/quenlor-e2e-XXXXXX)
trap 'rm -rf "$other_volume"; cleanup' EXIT
[ "$(stat -f -c %T "$other_volume")" != "$(stat -f -c %T "$sandbox")" ] \
    || fail "$other_volume is on the same kind of file system as the sandbox"

shim="$sandbox/kill-at.so"
cc -shared -fPIC -O1 -o "$shim" "$(dirname "$0")/kill-at.c" -ldl || fail "couldn't build kill-at.c"

# The held download has reached its byte, and the application has saved
# every byte before it.
download_saved_to() {  # byte
    download_held && [ "$(stat -c %s "$partial" 2>/dev/null || echo 0)" -ge "$1" ] && [ -d "$work" ]
}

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
        && [ "$(readlink "$bundle/Contents/Resources/current")" = "../MacOS" ] \
        && grep -qE "^engine of $product 2\.(0|1)\.0\$" "$bundle/Contents/Frameworks/Engine.framework/Engine" 2>/dev/null
}

# After a final install, every bundle is the new one, in its place.
check_final() {  # when
    local bundle
    for bundle in "$components/$product.component" "$vst3s/$product.vst3" "$apps/$product.app"; do
        [ "$(sed -n '/CFBundleShortVersionString/{n;s/.*<string>\(.*\)<\/string>.*/\1/p}' "$bundle/Contents/Info.plist" 2>/dev/null)" = 2.1.0 ] \
            || fail "$1: the finished install was undone ($bundle)"
    done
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
        else
            for bundle in "$work/old-$product.$format" "$folder"/.install-glass-organ-*/"old-$product.$format"; do
                [ -e "$bundle" ] || continue
                bundle_whole "$bundle" "$format" || fail "$when: the previous $format bundle is not whole"
                aside=$((aside + 1))
            done
        fi
    done
}

# A power cut would empty the files whose data had not reached the disk
# (kill-at.c lists them at the kill): none may be in a placed bundle.
check_synced() {  # when
    local file identity
    [ -f "$sandbox/unsynced" ] || fail "$1: kill-at.c listed no unsynced files"
    while IFS= read -r -d '' file; do
        identity=$(stat -c '%d %i' "$file")
        grep -qx "$identity" "$sandbox/unsynced" && fail "$1: $file was not on the disk when the install was made final"
    done < <(find -L "$components/$product.component" "$vst3s/$product.vst3" "$apps/$product.app" -type f -print0)
    synced_checks=$((synced_checks + 1))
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
start_app_with_list() {  # [prefix...]
    local catalogs
    catalogs=$(grep -c "GET /v1/catalog" "$sandbox/server.log" || true)
    start_app "$@"
    wait_until 60 catalog_served_since "$catalogs" || fail "the application did not load the catalog"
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
    wait_until 30 no_window || fail "the window of the stopped application stayed"
}

no_window() {
    [ -z "$(xdotool search --name "^Quenlor Plugins$" 2>/dev/null || true)" ]
}

# Clicks the main button until the install has begun. A click on a window
# that has just opened is now and then lost: when the button is still there
# after a while, it is clicked again; when it has gone, the install is on
# its way, however slowly.
start_install() {  # what
    for _ in 1 2 3 4 5 6; do
        click_main_button || fail "$1: no Install or Update button"
        wait_until 10 install_began && return 0
        if ! button_shown 582 136; then
            wait_until 120 install_began && return 0
            break
        fi
    done
    fail "$1: the install did not begin"
}

install_began() {
    [ -d "$work" ] || shows_new_version || app_gone
}

# The download cache sits beside the work folders; a finished install leaves
# nothing in it but the whole package it installed, kept for a repair.
no_work_folders() {
    [ -z "$(find "$work_root" -mindepth 1 -maxdepth 1 ! -name downloads 2>/dev/null)" ] \
        && [ -z "$(find "$work_root/downloads" -mindepth 1 -maxdepth 1 ! -name "$(basename "$partial")" 2>/dev/null)" ] \
        && { [ ! -e "$partial" ] || cmp -s "$partial" "$QUENLOR_E2E_DATA/products/files/GlassOrgan-2.1.0.zip"; } \
        && [ -z "$(find "$vst3s" -mindepth 1 -maxdepth 1 -name '.*' 2>/dev/null)" ]
}

# The main button of the first row, once the row shows it, for a product
# that is installed or not (logged out, the list starts at y 144; its button
# is 32 high, 29 below, Install 96 wide at the right, Update left of the more
# button).
click_main_button() {
    local x
    case "$(installed_version)" in
        "")      x=670 ;;
        2.0.0)   x=630 ;;
        *)       return 1 ;;
    esac
    wait_until 60 button_shown $((x - 48)) 96 || return 1
    click_at "$x" 189
}

# Whether a screenshot shows an amber button (or one in its lighter hover
# colour, which the pointer can leave behind) in the first row.
button_shown() {  # left width
    shot list
    has_colour "$1" 173 "$2" 32 f2a93b 500 || has_colour "$1" 173 "$2" 32 f3b658 500
}

# Arms kill-at.c for one moment ("call|path|N"): sets arming to the words to
# put before the application's command line.
arming=()
arm() {  # call|path|N
    local call path count
    IFS='|' read -r call path count <<< "$1"
    rm -f "$sandbox/hit" "$sandbox/unsynced"
    arming=(env LD_PRELOAD="$shim" QUENLOR_KILL_CALL="$call" QUENLOR_KILL_PATH="$path"
            QUENLOR_KILL_COUNT="$count" QUENLOR_KILL_HIT="$sandbox/hit" QUENLOR_KILL_UNSYNCED="$sandbox/unsynced")
}

app_gone() {
    ! kill -0 "$app_pid" 2>/dev/null
}

# Kills the application at a moment of the install it is asked for.
kill_during_install() {  # mode moment
    local mode=$1 moment=$2
    if [ -n "${exact[$moment]:-}" ]; then
        server_post /test/fault '{"fault": ""}' > /dev/null
        arm "${exact[$moment]}"
        start_app_with_list "${arming[@]}"
        start_install "$mode/$moment"
        wait_until 120 app_gone || true
        [ -e "$sandbox/hit" ] && outcome=hit || outcome=missed
        stop_app KILL
    else
        hold_download "${held[$moment]}"
        start_app_with_list
        start_install "$mode/$moment"
        wait_until 120 download_saved_to "${held[$moment]}" && outcome=hit || outcome=missed
        stop_app KILL
        release_download
    fi
}

# Starts the application with its start-up recovery killed at a moment.
kill_during_recovery() {  # when call|path|N
    arm "$2"
    "${arming[@]}" "$app_binary" > "$sandbox/app.log" 2>&1 &
    app_pid=$!
    wait_until 120 app_gone || true
    [ -e "$sandbox/hit" ] || fail "$1: the recovery was not killed at ${2//|/ }"
    stop_app KILL
    recovery_hits=$((recovery_hits + 1))
}

start_server

cases=0 hits=0 misses=0 aside=0 reinstalls=0 recovery_hits=0 synced_checks=0
for mode in update install other-volume; do
    case "$mode" in
        update)        moments=("${update_moments[@]}") ;;
        install)       moments=("${install_moments[@]}") ;;
        other-volume)  moments=("${other_volume_moments[@]}") ;;
    esac
    for moment in "${moments[@]}"; do
        cases=$((cases + 1))
        rm -rf "$HOME/Library" "$apps" "$work_root" "$trash" "${other_volume:?}"/*
        if [ "$mode" = other-volume ]; then
            mkdir -p "$other_volume/VST3" "$(dirname "$vst3s")"
            ln -s "$other_volume/VST3" "$vst3s"
        fi
        [ "$mode" != install ] && preinstall_previous_version

        kill_during_install "$mode" "$moment"
        echo "$mode/$moment: $outcome"
        [ "$outcome" = hit ] && hits=$((hits + 1)) || misses=$((misses + 1))

        final=""
        [[ "$final_moments" == *" $mode/$moment "* ]] && final=yes

        check_bundles "$mode/$moment, after the kill"
        check_trash_empty "$mode/$moment, after the kill"
        [ -n "$final" ] && check_final "$mode/$moment, after the kill"
        [[ "$made_final" == *" $mode/$moment "* ]] && check_synced "$mode/$moment, at the kill"

        for kill_point in ${recovery_kills[$mode/$moment]:-}; do
            kill_during_recovery "$mode/$moment" "$kill_point"
            check_bundles "$mode/$moment, after the recovery was killed at ${kill_point//|/ }"
            check_trash_empty "$mode/$moment, after the recovery was killed at ${kill_point//|/ }"
            [ -n "$final" ] && check_final "$mode/$moment, after the recovery was killed at ${kill_point//|/ }"
        done

        # The next start and install, at full speed.
        server_post /test/fault '{"fault": ""}' > /dev/null
        start_app_with_list
        [ -n "$final" ] && check_final "$mode/$moment, after the next start"
        if ! shows_new_version; then
            start_install "$mode/$moment, the next install"
            reinstalls=$((reinstalls + 1))
            wait_until 120 shows_new_version || fail "$mode/$moment: the next install did not finish"
        fi
        wait_until 60 no_work_folders || fail "$mode/$moment: a work folder remains: $(ls "$work_root")"
        check_bundles "$mode/$moment, after the next install"
        check_trash_empty "$mode/$moment, after the next install"
        [ -d "$components/$product.component" ] && [ -d "$vst3s/$product.vst3" ] \
            || fail "$mode/$moment: a plug-in bundle is missing after the next install"
        stop_app TERM
    done
done

echo "crash safety: $cases cases, $hits killed at their moment, $misses missed;" \
     "$recovery_hits recoveries killed; $aside bundles found moved aside; $reinstalls installs after the kill;" \
     "$synced_checks checks that the final step found every placed file on the disk"
[ "$synced_checks" -eq 3 ] || fail "the placed files were checked at $synced_checks final steps, not 3"
[ "$misses" -eq 0 ] || fail "$misses kills missed their moment"
echo "PASS ($test_name)"
