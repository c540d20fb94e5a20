#!/usr/bin/env bash
# Uninstalling an up-to-date Glass Organ through the more menu: Cancel in the
# question changes nothing; "Uninstall" moves its three bundles to the Trash,
# each with its information file, and the row then shows it not installed.
source "$(dirname "$0")/lib.sh"

place_package GlassOrgan-2.1.0.zip
start_server
start_app

# Up to date with its app and without a note: 112 high from y 144, the more
# button rightmost (32 wide), "Open app" left of it.
row1=144
wait_for_colour 60 up-to-date 144 $((row1 + 79)) 6 6 7fc793 8 || fail "Glass Organ is not shown as up to date"

# The menu's window is named "menu"; keys reach it once it is shown. Up
# from nothing chosen picks its last item, "Uninstall...".
menu_shown() {
    xdotool search --onlyvisible --name "^menu$" > /dev/null 2>&1
}

ask_to_uninstall() {
    click_until 702 $((row1 + 45)) 20 menu_shown || fail "the more menu did not open"
    shot "more-menu"
    xdotool key Up Return
    find_box "^Uninstall Glass Organ\?$"
    shot "question"
}

ask_to_uninstall
answer_box second
[ -d "$au_folder/Glass Organ.component" ] || fail "Cancel uninstalled the product"
[ -d "$HOME/.local/share/Trash/files" ] && fail "Cancel moved something to the Trash"

ask_to_uninstall
answer_box first
xdotool mousemove 0 0
wait_for_colour 60 uninstalled 44 $((row1 + 125)) 4 4 7fc793 8 || fail "no success note after the uninstall"
has_colour 144 $((row1 + 79)) 6 6 8a909c 8 || fail "Glass Organ is not shown as not installed"
expect_text 56 $((row1 + 107)) 400 40 "Uninstalled (moved to the Trash)."

trash="$HOME/.local/share/Trash"
for bundle in "$au_folder/Glass Organ.component" "$vst3_folder/Glass Organ.vst3" "$app_folder/Glass Organ.app"; do
    name=$(basename "$bundle")
    [ -e "$bundle" ] && fail "$bundle is still in place"
    expect_bundle "$trash/files/$name" 2.1.0
    grep -qx "Path=${bundle// /%20}" "$trash/info/$name.trashinfo" || fail "$name has no information file in the Trash"
done

echo "PASS ($test_name)"
