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

# A server left running on the port would answer in this one's place, with
# its own catalog key and shop: say so before building anything.
if (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null; then
    echo "Port $port is already in use: is another reference server running?" \
        "Stop it, or choose another port with QUENLOR_DEV_PORT, for example QUENLOR_DEV_PORT=8422 ./scripts/run.sh" >&2
    exit 1
fi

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

# A busy machine can take a while; a server that stops says why in its log.
for _ in $(seq 1 600); do
    grep -q "listening on" "$log" && break
    kill -0 "$server" 2>/dev/null || { cat "$log"; exit 1; }
    sleep 0.1
done
grep -q "listening on" "$log" || { cat "$log"; echo "The reference server did not start within a minute."; exit 1; }

echo
echo "== Quenlor Plugins is starting. Log in with the demo account:"
echo "     e-mail:   $demo_email"
echo "     password: $demo_password"
echo "   Alt-click Refresh to switch to the beta products (log in first)."
echo
"build/dev/QuenlorPluginsApp_artefacts/RelWithDebInfo/Quenlor Plugins"
