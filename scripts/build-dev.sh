#!/usr/bin/env bash
# Builds the reference account server and a development build of the
# application pointed at it: a loopback address and the server's own catalog
# key. The server's data folder keeps its key and shop between runs.
#   scripts/build-dev.sh BUILD_FOLDER SERVER_DATA_FOLDER PORT [extra cmake options]
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath -m "$1") data=$(realpath -m "$2") port=$3
shift 3

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
mkdir -p "$build" "$data"

echo "== Building the reference account server ($build)"
cmake -S . -B "$build" -G Ninja -DQUENLOR_BUILD_TESTS=OFF "$@" > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" --target quenlor-refserver quenlor-sign-catalog

# The server makes its catalog key at its first start; the application is
# then built with the public half compiled in.
if [ ! -s "$data/catalog.pub" ]; then
    "$build/tools/refserver/quenlor-refserver" --data "$data" --port 0 --sample > "$build.keygen.log" 2>&1 &
    keygen=$!
    # Zipping the sample shop comes first and is slow on a busy machine.
    for _ in $(seq 1 3000); do
        [ -s "$data/catalog.pub" ] && break
        kill -0 "$keygen" 2>/dev/null || break
        sleep 0.1
    done
    kill "$keygen" 2>/dev/null || true
    wait "$keygen" 2>/dev/null || true
    [ -s "$data/catalog.pub" ] || { echo "The reference server made no catalog key:"; cat "$build.keygen.log"; exit 1; }
fi

echo "== Building Quenlor Plugins for http://127.0.0.1:$port ($build; the first build takes a few minutes)"
cmake -S . -B "$build" -G Ninja -DQUENLOR_BUILD_TESTS=OFF "$@" \
    -DQUENLOR_SERVER_URL="http://127.0.0.1:$port" \
    -DQUENLOR_LOGIN_PREFIX="http://127.0.0.1:$port/store/login" \
    -DQUENLOR_CATALOG_PUBLIC_KEY="$(cat "$data/catalog.pub")" > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" --target QuenlorPluginsApp quenlor-plugins
