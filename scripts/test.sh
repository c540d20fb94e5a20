#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: once in a normal build,
# once with AddressSanitizer and UndefinedBehaviorSanitizer, and the suites
# where threads meet with ThreadSanitizer; runs each fuzz target for a bounded
# time; then the end-to-end tests against the real application and server.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
jobs=$(nproc)

run_suite() {
    local folder=$1; shift
    echo "== Building ($folder)"
    cmake -S . -B "$folder" -G Ninja "$@" > "$folder.configure.log" 2>&1 || { cat "$folder.configure.log"; exit 1; }
    cmake --build "$folder" -j"$jobs"
    echo "== Testing ($folder)"
    (cd "$folder" && "$root/scripts/with-display.sh" ctest --output-on-failure -j"$jobs")
}

mkdir -p build
run_suite build/tests
run_suite build/tests-asan -DQUENLOR_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=Debug

# ThreadSanitizer, on the suites where our threads meet: install jobs, server
# calls and catalog loads. Findings inside the framework that are not ours to
# fix are listed, each with its reason, in the suppressions file.
export TSAN_OPTIONS="suppressions=$root/tests/sanitizers/tsan.supp halt_on_error=1 second_deadlock_stack=1"
tsan=build/tests-tsan
echo "== Building ($tsan)"
cmake -S . -B "$tsan" -G Ninja -DQUENLOR_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug > "$tsan.configure.log" 2>&1 \
    || { cat "$tsan.configure.log"; exit 1; }
cmake --build "$tsan" -j"$jobs" --target install_tests server_tests catalog_tests
echo "== Testing ($tsan)"
(cd "$tsan" && "$root/scripts/with-display.sh" ctest --output-on-failure -j"$jobs" \
    -R '^(install|server|reply|account|login|catalog|catalogFetch)\.')

scripts/fuzz.sh

echo "== End-to-end tests (the real application against the reference server)"
tests/e2e/run-all.sh
