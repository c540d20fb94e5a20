#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: once in a normal build
# and once with AddressSanitizer and UndefinedBehaviorSanitizer; then the
# end-to-end tests against the real application and reference server.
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

# The install job's threads, once more under ThreadSanitizer.
echo "== Building (build/tests-tsan, install tests)"
cmake -S . -B build/tests-tsan -G Ninja -DQUENLOR_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug \
    > build/tests-tsan.configure.log 2>&1 || { cat build/tests-tsan.configure.log; exit 1; }
cmake --build build/tests-tsan -j"$jobs" --target install_tests
echo "== Testing (build/tests-tsan, install tests)"
(cd build/tests-tsan && "$root/scripts/with-display.sh" ctest --output-on-failure -j"$jobs" -R '^install\.')

echo "== End-to-end tests (the real application against the reference server)"
tests/e2e/run-all.sh
