#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: once in a normal build,
# once with AddressSanitizer and UndefinedBehaviorSanitizer, and once with
# ThreadSanitizer. Between the first two it builds the release application
# alone, without the tests and tools. Then it runs each fuzz target for a
# bounded time, and the end-to-end tests against the real application and
# server.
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

# The application alone, as a release is built: configuring must not even
# look for the libraries that only the tests and the tools use.
release_build() {
    local folder=build/release-check
    echo "== Building the release application ($folder)"
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENLOR_BUILD_TESTS=OFF -DQUENLOR_BUILD_TOOLS=OFF \
        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON \
        > "$folder.configure.log" 2>&1 || { cat "$folder.configure.log"; exit 1; }
    if grep -qi httplib "$folder/CMakeCache.txt"; then
        echo "The release configuration looked for cpp-httplib."
        exit 1
    fi
    cmake --build "$folder" -j"$jobs"
}

mkdir -p build
run_suite build/tests
release_build
# Leaks found inside the framework's libraries are listed, each with its
# reason, in the suppressions file; matching them needs whole stacks.
ASAN_OPTIONS="fast_unwind_on_malloc=0" LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp" \
    run_suite build/tests-asan -DQUENLOR_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=Debug

# ThreadSanitizer, on the whole suite. Findings inside the framework that are
# not ours to fix are listed, each with its reason, in the suppressions file.
export TSAN_OPTIONS="suppressions=$root/tests/sanitizers/tsan.supp halt_on_error=1 second_deadlock_stack=1"
run_suite build/tests-tsan -DQUENLOR_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug

scripts/fuzz.sh

echo "== End-to-end tests (the real application against the reference server)"
tests/e2e/run-all.sh
