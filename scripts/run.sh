#!/usr/bin/env bash
# Sets up what is missing, builds the reference account server and a
# development build of the application pointed at it, starts the server with
# the sample shop, and opens the application. The server stops when the
# application quits. A second run reuses the builds, the shop and your installs.
set -euo pipefail
cd "$(dirname "$0")/.."

port=${QUENLOR_DEV_PORT:-8421}
demo_email="demo@quenlor.test"
demo_password=${QUENLOR_DEMO_PASSWORD:-quenlor-demo}
data="$PWD/build/dev-server"

scripts/install-deps.sh
scripts/build-dev.sh build/dev "$data" "$port"

echo "== Starting the reference account server with the sample shop on port $port"
log="$PWD/build/dev-server.log"
# The password goes through the environment: a command line is there for
# every user of the machine to read.
QUENLOR_DEMO_PASSWORD="$demo_password" build/dev/tools/refserver/quenlor-refserver --data "$data" \
    --port "$port" --sample > "$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
    grep -q "listening on" "$log" && break
    kill -0 "$server" 2>/dev/null || { cat "$log"; exit 1; }
    sleep 0.1
done

echo
echo "== Quenlor Plugins is starting. Log in with the demo account:"
echo "     e-mail:   $demo_email"
echo "     password: $demo_password"
echo "   Alt-click Refresh to switch to the beta products (log in first)."
echo
"build/dev/QuenlorPluginsApp_artefacts/RelWithDebInfo/Quenlor Plugins"
