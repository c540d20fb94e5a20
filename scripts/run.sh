#!/usr/bin/env bash
# Sets up what is missing, builds the application and opens it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
mkdir -p build
echo "== Building the application (the first build takes a few minutes)"
cmake -S . -B build/app -G Ninja -DQUENLOR_BUILD_TESTS=OFF > build/app.configure.log 2>&1 || { cat build/app.configure.log; exit 1; }
cmake --build build/app -j"$(nproc)" --target QuenlorPluginsApp

echo "== Starting Quenlor Plugins"
exec "build/app/QuenlorPluginsApp_artefacts/RelWithDebInfo/Quenlor Plugins"
