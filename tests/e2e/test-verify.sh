#!/usr/bin/env bash
# verify and repair of the command-line program against the reference
# server's sample shop: Glass Organ installed is intact; a file changed with
# its size kept, one deleted and one added are each named (as text on
# standard output, and as JSON), exit 1; a mistyped id gets the nearest, exit
# 2; added names that hold escape codes are printed escaped, and a named pipe
# added is named; a repair with the server stopped comes from the download
# cache (which a download into a folder of installers left as it was), one
# after clearing the cache from the server, and verify is clean after each;
# the log calls a repair one.
source "$(dirname "$0")/lib.sh"

repo=$(cd "$(dirname "$0")/../.." && pwd)
cli="$QUENLOR_E2E_BUILD/cli/quenlor-plugins"
cache="$HOME/Library/Application Support/Quenlor/Quenlor Plugins/Work/downloads"
out="$sandbox/cli.out" err="$sandbox/cli.err"

# Checks a --json document against the schema: the command, each product's
# outcome, and the damaged files as "missing|changed|added" lists.
expect_json() {  # command id:outcome [files]
    /usr/bin/python3 - "$repo/cli/outcomes.schema.json" "$out" "$@" <<'PY' || fail "$1 --json: $(cat "$out")"
import json, sys, jsonschema
schema, document = (json.load(open(path)) for path in sys.argv[1:3])
jsonschema.validate(document, schema)
assert document["command"] == sys.argv[3], document
product = document["products"][0]
assert [p["id"] + ":" + p["outcome"] for p in document["products"]] == [sys.argv[4]], document
if len(sys.argv) > 5:
    files = "|".join(",".join(product[key]) for key in ("missing", "changed", "added"))
    assert files == sys.argv[5], files
PY
}

stop_server() {
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
}

organ_vst3="$vst3_folder/Glass Organ.vst3"
engine="Contents/Frameworks/Engine.framework/Versions/A/Engine"

start_server
qp install glass-organ --quiet
expect_rc 0 "install glass-organ"

# A folder of installers is filled from the download cache without emptying it.
qp download glass-organ --to "$sandbox/installers" --quiet
expect_rc 0 "download from the cache"
[ -n "$(ls -A "$cache" 2>/dev/null)" ] || fail "download --to emptied the download cache"

qp verify
expect_rc 0 "verify after the install"
grep -q "^Glass Organ: Intact: all [0-9]* files match what was installed.$" "$out" || fail "verify said: $(cat "$out")"

# Damage: the framework's engine changed with its size kept, the AU's
# Info.plist deleted, a file added to the app.
printf 'E' | dd of="$organ_vst3/$engine" bs=1 count=1 conv=notrunc 2> /dev/null
rm "$au_folder/Glass Organ.component/Contents/Info.plist"
echo "left by someone" > "$app_folder/Glass Organ.app/Contents/Resources/notes.txt"

qp verify glass-organ --json
expect_rc 1 "verify --json of a damaged copy"
expect_json verify glass-organ:damaged \
    "Glass Organ.component/Contents/Info.plist|Glass Organ.vst3/$engine|Glass Organ.app/Contents/Resources/notes.txt"

# The damage is the result: it goes where `verify > report.txt` puts it.
qp verify
expect_rc 1 "verify of a damaged copy"
grep -q "^Glass Organ: Damaged: 1 missing, 1 changed, 1 added." "$out" || fail "verify said: $(cat "$out" "$err")"
grep -q "^  missing:  Glass Organ.component/Contents/Info.plist$" "$out" || fail "the missing file is not named: $(cat "$out")"
grep -q "^  changed:  Glass Organ.vst3/$engine$" "$out" || fail "the changed file is not named: $(cat "$out")"
grep -q "^  added:  Glass Organ.app/Contents/Resources/notes.txt$" "$out" || fail "the added file is not named: $(cat "$out")"

qp verify glas-organ
expect_rc 2 "verify of a mistyped id"
expect_line "$err" '^No product with the id "glas-organ"\. Did you mean "glass-organ"\?$' "verify of a mistyped id"

# Names that someone put into a bundle reach the terminal escaped, byte for
# byte; a named pipe added is named too, and never opened.
resources="$app_folder/Glass Organ.app/Contents/Resources"
hostile=$'notes\e]0;OWNED\a\e[2J\nAll products intact'
touch "$resources/$hostile"
mkfifo "$resources/pipe"
set +e; timeout 60 "$cli" verify glass-organ > "$out" 2> "$err" < /dev/null; rc=$?; set -e
expect_rc 1 "verify of a copy with hostile names"
grep -q "^Glass Organ: Damaged: 1 missing, 1 changed, 3 added." "$out" || fail "verify said: $(cat "$out")"
grep -qxF '  added:  Glass Organ.app/Contents/Resources/notes\u001b]0;OWNED\u0007\u001b[2J\nAll products intact' "$out" \
    || fail "the hostile name is not escaped: $(cat -v "$out")"
grep -qxF '  added:  Glass Organ.app/Contents/Resources/pipe' "$out" || fail "the named pipe is not named: $(cat "$out")"
! grep -q $'\e' "$out" "$err" || fail "an escape code reached the terminal: $(cat -v "$out" "$err")"
rm "$resources/$hostile" "$resources/pipe"

# The package the install downloaded is in the cache: with the server
# stopped, the repair can only come from there.
stop_server
qp repair glass-organ --quiet
expect_rc 0 "repair from the cache"
grep -q "^Glass Organ: Repaired: version 2.1.0 is back as it was installed.$" "$out" || fail "repair said: $(cat "$out" "$err")"
qp log
expect_line "$out" '  repair  glass-organ  2\.1\.0  .*  ok  Repaired: version 2\.1\.0 is back as it was installed\.$' "the log of the repair"
qp verify
expect_rc 0 "verify after the repair from the cache"
for bundle in "$au_folder/Glass Organ.component" "$organ_vst3" "$app_folder/Glass Organ.app"; do
    expect_bundle "$bundle" 2.1.0
done

qp repair glass-organ
expect_rc 0 "repair of an intact copy"
grep -q "^Glass Organ: Nothing to repair: all its files match what was installed.$" "$out" || fail "repair said: $(cat "$out")"

# Without the cache, the repair downloads the package again.
rm "$organ_vst3/Contents/Resources/vst3.bin"
rm -rf "$cache"
qp repair glass-organ --quiet
expect_rc 1 "repair without the cache or the server"
start_server
qp repair glass-organ --json --quiet
expect_rc 0 "repair from the server"
expect_json repair glass-organ:repaired
qp verify glass-organ
expect_rc 0 "verify after the repair from the server"
expect_bundle "$organ_vst3" 2.1.0

qp verify tidal-delay
expect_rc 1 "verify of a product not installed"
grep -q "^tidal-delay: Not installed, so there was nothing to verify.$" "$err" || fail "verify said: $(cat "$err")"

echo "PASS ($test_name)"
