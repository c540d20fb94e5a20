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
server_data="$PWD/build/dev-server"

scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
mkdir -p build

echo "== Building the reference account server"
cmake -S . -B build/dev -G Ninja -DQUENLOR_BUILD_TESTS=OFF > build/dev.configure.log 2>&1 || { cat build/dev.configure.log; exit 1; }
cmake --build build/dev -j"$(nproc)" --target quenlor-refserver

server="build/dev/tools/refserver/quenlor-refserver"
server_log="$PWD/build/dev-server.log"

start_server() {
    mkdir -p "$server_data"
    "$server" --data "$server_data" --port "$port" --sample --demo-password "$demo_password" > "$server_log" 2>&1 &
    server_pid=$!
    for _ in $(seq 1 100); do
        grep -q "listening on" "$server_log" 2>/dev/null && return 0
        kill -0 "$server_pid" 2>/dev/null || { cat "$server_log"; exit 1; }
        sleep 0.1
    done
    echo "The reference server did not start:"; cat "$server_log"; exit 1
}

echo "== Starting the reference account server with the sample shop on port $port"
start_server
trap 'kill "$server_pid" 2>/dev/null || true' EXIT

echo "== Building Quenlor Plugins against it (the first build takes a few minutes)"
cmake -S . -B build/dev -G Ninja -DQUENLOR_BUILD_TESTS=OFF \
    -DQUENLOR_SERVER_URL="http://127.0.0.1:$port" \
    -DQUENLOR_LOGIN_PREFIX="http://127.0.0.1:$port/store/login" \
    -DQUENLOR_CATALOG_PUBLIC_KEY="$(cat "$server_data/catalog.pub")" > build/dev.configure.log 2>&1 || { cat build/dev.configure.log; exit 1; }
cmake --build build/dev -j"$(nproc)" --target QuenlorPluginsApp

echo
echo "== Quenlor Plugins is starting. Log in with the demo account:"
echo "     e-mail:   $demo_email"
echo "     password: $demo_password"
echo "   (Alt-click Refresh for the beta products once you are logged in.)"
echo
"build/dev/QuenlorPluginsApp_artefacts/RelWithDebInfo/Quenlor Plugins"
