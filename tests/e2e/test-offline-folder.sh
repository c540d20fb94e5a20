#!/usr/bin/env bash
# A folder of installers made online with `quenlor-plugins download` and
# installed from with the reference server stopped and every connection
# refused: the envelope byte for byte as the server sent it, the packages
# under their fingerprints, a second run that skips what is there, a
# download cut by the server and one stopped with Ctrl-C that go on, then
# update and install --from; a tampered and a truncated package, an
# envelope of another maker and one of the other channel, each named with
# its file while the others still install; a named pipe in a package's
# place, refused by download and install alike without waiting on it.
source "$(dirname "$0")/lib.sh"

repo=$(cd "$(dirname "$0")/../.." && pwd)
cli="$QUENLOR_E2E_BUILD/cli/quenlor-plugins"
signer="$QUENLOR_E2E_BUILD/tools/refserver/quenlor-sign-catalog"
out="$sandbox/cli.out" err="$sandbox/cli.err"
folder="$sandbox/Offline Installers"
trap_log="$sandbox/connections"

# The program with every connection refused and noted.
qp_offline() {
    set +e
    LD_PRELOAD="$sandbox/no-connect.so" QUENLOR_CONNECT_TRAP="$trap_log" "$cli" "$@" > "$out" 2> "$err" < /dev/null
    rc=$?
    set -e
}

expect_outcomes() {  # command id:outcome...
    /usr/bin/python3 - "$repo/cli/outcomes.schema.json" "$out" "$@" <<'PY' || fail "$1 --json: $(cat "$out") $(cat "$err")"
import json, sys, jsonschema
schema, document = (json.load(open(path)) for path in sys.argv[1:3])
jsonschema.validate(document, schema)
assert document["command"] == sys.argv[3], document
assert [p["id"] + ":" + p["outcome"] for p in document["products"]] == sys.argv[4:], document
PY
}

no_connection_tried() {
    [ ! -s "$trap_log" ] || fail "the program tried to connect: $(cat "$trap_log")"
}

package_of() {  # shop file name
    echo "$folder/packages/$(sha256sum "$QUENLOR_E2E_DATA/products/files/$1" | cut -d' ' -f1).zip"
}

cc -shared -fPIC -O1 -o "$sandbox/no-connect.so" "$(dirname "$0")/no-connect.c" -ldl || fail "couldn't build no-connect.c"

start_server

# --- Online: the whole public list into a new folder. The server drops the
# first download half-way, once: the download goes on from where it stopped.
server_post /test/fault '{"fault":"cut-download","bytes":-1,"once":true}' > /dev/null
qp download --all --to "$folder" --json
expect_rc 0 "download --all"
expect_outcomes download glass-organ:downloaded tidal-delay:downloaded ember-drive:downloaded
server_post /test/fault '{"fault":""}' > /dev/null

cmp -s "$folder/catalog-public.json" <(server_get "/v1/catalog?channel=public") \
    || fail "the folder's envelope is not the server's, byte for byte"
for file in GlassOrgan-2.1.0.zip TidalDelay-1.4.2.zip EmberDrive-3.0.1.zip; do
    cmp -s "$(package_of "$file")" "$QUENLOR_E2E_DATA/products/files/$file" || fail "$file is not in the folder under its fingerprint"
done
[ -z "$(find "$folder" -name '*.part')" ] || fail "unfinished downloads left in the folder: $(find "$folder" -name '*.part')"

# --- A second run downloads nothing and says so.
server_get /test/package-requests > /dev/null
qp download --all --to "$folder"
expect_rc 0 "the second download"
expect_line "$out" '^Glass Organ: Version 2\.1\.0 is in the folder already \(checked\)\.$' "the second download"
[[ "$(server_get /test/package-requests)" == *'"count":0'* ]] || fail "the second run downloaded again"

# --- Ctrl-C in the middle of a download; the next run goes on.
rm "$(package_of TidalDelay-1.4.2.zip)"
hold_download $(($(stat -c %s "$QUENLOR_E2E_DATA/products/files/TidalDelay-1.4.2.zip") / 2))
"$cli" download tidal-delay --to "$folder" > "$out" 2> "$err" < /dev/null &
pid=$!
wait_until 60 download_held || fail "the download did not reach the hold"
kill -INT "$pid"
set +e; wait "$pid"; rc=$?; set -e
release_download
expect_rc 130 "download stopped with Ctrl-C"
[ ! -e "$(package_of TidalDelay-1.4.2.zip)" ] || fail "a stopped download took the package's name"
qp download tidal-delay --to "$folder"
expect_rc 0 "the download after Ctrl-C"
cmp -s "$(package_of TidalDelay-1.4.2.zip)" "$QUENLOR_E2E_DATA/products/files/TidalDelay-1.4.2.zip" || fail "the resumed package is not whole"

# --- A named pipe where a package belongs is neither read nor replaced:
# opening it would wait for a writer that never comes.
pipe=$sandbox/piped/packages/$(basename "$(package_of GlassOrgan-2.1.0.zip)")
mkdir -p "$sandbox/piped/packages" && mkfifo "$pipe"
set +e; timeout 60 "$cli" download glass-organ --to "$sandbox/piped" > "$out" 2> "$err" < /dev/null; rc=$?; set -e
expect_rc 1 "download over a named pipe"
expect_line "$err" 'is a named pipe, not a file, so it was left as it is\. Nothing was downloaded\.' "download over a named pipe"
[ -p "$pipe" ] || fail "the named pipe was replaced"

# Spoilt copies of the folder, made while the server still answers.
cp -r "$folder" "$sandbox/tampered"
tampered=$sandbox/tampered/packages/$(basename "$(package_of TidalDelay-1.4.2.zip)")
python3 -c 'import sys; f = open(sys.argv[1], "r+b"); f.seek(f.seek(0, 2) // 2); b = f.read(1); f.seek(-1, 1); f.write(bytes([b[0] ^ 0x55]))' "$tampered"
truncated=$sandbox/tampered/packages/$(basename "$(package_of GlassOrgan-2.1.0.zip)")
truncate -s $(($(stat -c %s "$truncated") / 3)) "$truncated"

cp -r "$folder" "$sandbox/piped-offline"
piped=$sandbox/piped-offline/packages/$(basename "$(package_of GlassOrgan-2.1.0.zip)")
rm "$piped" && mkfifo "$piped"

cp -r "$folder" "$sandbox/other-channel"
server_post /test/fault '{"fault":"other-channel"}' > /dev/null
server_get "/v1/catalog?channel=public" > "$sandbox/other-channel/catalog-public.json"
server_post /test/fault '{"fault":""}' > /dev/null

cp -r "$folder" "$sandbox/other-maker"
openssl genpkey -algorithm ed25519 -out "$sandbox/other.key" 2> /dev/null
python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["catalog"], end="")' "$folder/catalog-public.json" > "$sandbox/catalog.txt"
"$signer" --key "$sandbox/other.key" --out "$sandbox/other-maker/catalog-public.json" "$sandbox/catalog.txt" \
    || fail "couldn't sign with another key"

# --- Offline: the server stopped, every connection refused and noted.
kill "$server_pid"; wait "$server_pid" 2> /dev/null || true; server_pid=""
! curl -s "http://127.0.0.1:$QUENLOR_E2E_PORT/" > /dev/null || fail "the server still answers"
LD_PRELOAD="$sandbox/no-connect.so" QUENLOR_CONNECT_TRAP="$trap_log" curl -s "http://127.0.0.1:$QUENLOR_E2E_PORT/" || true
[ -s "$trap_log" ] || fail "the connection trap caught nothing"
rm "$trap_log"

# Another maker's envelope, and the other channel's: nothing is installed.
qp_offline install --from "$sandbox/other-maker" --all
expect_rc 3 "install from another maker's folder"
expect_line "$err" "other-maker/catalog-public\.json\) couldn't be verified: its signature doesn't match" "another maker"
qp_offline install --from "$sandbox/other-channel" glass-organ
expect_rc 3 "install from a folder with the other channel's envelope"
expect_line "$err" "other-channel/catalog-public\.json\) isn't the public product list" "the other channel"
qp_offline install --from "$sandbox/nowhere" --all
expect_rc 3 "install from a missing folder"
[ -z "$(ls -A "$au_folder" 2>/dev/null)" ] || fail "something was installed from a spoilt folder: $(ls -A "$au_folder")"

# A tampered and a truncated package: each product says which file and what
# is wrong, nothing of it is placed, and Ember Drive still installs.
qp_offline install --from "$sandbox/tampered" --all --json
expect_rc 1 "install from a tampered folder"
expect_outcomes install glass-organ:failed tidal-delay:failed ember-drive:installed
/usr/bin/python3 - "$out" "$sandbox/tampered/packages" <<'PY' || fail "the messages of the tampered folder: $(cat "$out")"
import json, sys
products = {p["id"]: p["message"] for p in json.load(open(sys.argv[1]))["products"]}
assert sys.argv[2] in products["glass-organ"] and "is incomplete" in products["glass-organ"], products
assert sys.argv[2] in products["tidal-delay"] and "changed or damaged" in products["tidal-delay"], products
PY
[ ! -e "$au_folder/Glass Organ.component" ] && [ ! -e "$vst3_folder/Tidal Delay.vst3" ] \
    || fail "a product of a spoilt package was placed"
expect_bundle "$au_folder/Ember Drive.component" 3.0.1

# A named pipe as the package: refused at once, naming what it is.
set +e
LD_PRELOAD="$sandbox/no-connect.so" QUENLOR_CONNECT_TRAP="$trap_log" \
    timeout 60 "$cli" install --from "$sandbox/piped-offline" glass-organ > "$out" 2> "$err" < /dev/null
rc=$?
set -e
expect_rc 1 "install from a folder with a named pipe"
expect_line "$err" "piped-offline/packages/[0-9a-f]{64}\.zip is a named pipe, not a file, so it wasn't read\." "a named pipe"
[ ! -e "$au_folder/Glass Organ.component" ] || fail "a product was placed from a named pipe"

# update --from: Glass Organ 2.0.0 in place gets 2.1.0 from the folder.
place_package GlassOrgan-2.0.0.zip
qp_offline update --from "$folder" --all --json
expect_rc 0 "update --from --all"
expect_outcomes update glass-organ:updated
expect_bundle "$au_folder/Glass Organ.component" 2.1.0
expect_bundle "$app_folder/Glass Organ.app" 2.1.0

# install --from: what is left.
qp_offline install --from "$folder" --all
expect_rc 0 "install --from --all"
expect_line "$out" '^Tidal Delay: Installed version 1\.4\.2\.' "install --from"
expect_line "$out" '^Glass Organ: Up to date\.$' "install --from"
expect_bundle "$vst3_folder/Tidal Delay.vst3" 1.4.2
no_connection_tried

# The records and the support log know them as any install.
grep -q '"tidal-delay"' "$HOME/Library/Application Support/Quenlor/Quenlor Plugins/installed.json" \
    || fail "the install from the folder left no record"
qp_offline log -n 3
expect_line "$out" 'install +tidal-delay +none -> 1\.4\.2 .* ok ' "the support log"
no_connection_tried

echo "PASS ($test_name)"
