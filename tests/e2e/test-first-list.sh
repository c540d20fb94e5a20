#!/usr/bin/env bash
# The application itself, started with --report-first-list-and-quit: with no
# server to answer it shows the error, prints it and quits with 1; against
# the reference server it loads the catalog, shows its list, prints the
# products its rows show (the same as the command-line program lists) and
# quits with 0, by itself. The Mac workflow runs this on the signed bundle under the
# hardened runtime.
source "$(dirname "$0")/lib.sh"

cli="$QUENLOR_E2E_BUILD/cli/quenlor-plugins"
out="$sandbox/app.out" err="$sandbox/app.err"

run_reporting_app() {
    set +e
    timeout 180 "$app_binary" --report-first-list-and-quit > "$out" 2> "$err" < /dev/null
    rc=$?
    set -e
}

run_reporting_app
[ "$rc" -eq 1 ] || fail "without a server the application ended with $rc, not 1: $(cat "$out" "$err")"
expect_line "$err" '^The list shows an error: .+' "the error shown without a server"
[ ! -s "$out" ] || fail "without a server the application reported products: $(cat "$out")"

start_server
"$cli" list --json > "$sandbox/list.json" 2> "$sandbox/list.err" < /dev/null \
    || fail "the command-line program did not list the catalog: $(cat "$sandbox/list.err")"

run_reporting_app
[ "$rc" -eq 0 ] || fail "the application ended with $rc, not 0: $(cat "$out" "$err")"
python3 - "$sandbox/list.json" "$out" <<'PY' || fail "the window did not show what the catalog lists: $(cat "$out")"
import json, sys
listed = json.load(open(sys.argv[1]))["products"]
expected = sorted("\t".join((p["id"], p["name"], p["version"])) for p in listed)
shown = sorted(open(sys.argv[2]).read().splitlines())
assert expected and shown == expected, (shown, expected)
PY

echo "PASS ($test_name)"
