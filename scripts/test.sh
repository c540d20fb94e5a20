#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: once in a normal build,
# once with AddressSanitizer and UndefinedBehaviorSanitizer, and once with
# ThreadSanitizer; runs each fuzz target for a bounded time; then the
# end-to-end tests against the real application and server.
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

# ThreadSanitizer, on the whole suite. Findings inside the framework that are
# not ours to fix are listed, each with its reason, in the suppressions file.
export TSAN_OPTIONS="suppressions=$root/tests/sanitizers/tsan.supp halt_on_error=1 second_deadlock_stack=1"
run_suite build/tests-tsan -DQUENLOR_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug

scripts/fuzz.sh

echo "== End-to-end tests (the real application against the reference server)"
tests/e2e/run-all.sh
