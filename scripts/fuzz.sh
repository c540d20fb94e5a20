#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (QUENLOR_FUZZ_SECONDS, 60 by default) from its committed seed corpus.
# Fails when a target finds a crash or a hang; the input that caused it is kept in
# build/fuzz/crashes.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${QUENLOR_FUZZ_SECONDS:-60}
build=build/fuzz
targets=(catalog property_list version)

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
mkdir -p "$build"

echo "== Building the fuzz targets ($build)"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DQUENLOR_BUILD_TESTS=OFF -DQUENLOR_BUILD_FUZZERS=ON \
    > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/%/_fuzzer}"

# The fuzzers' own temporary files stay in the build folder.
export TMPDIR="$PWD/$build/tmp"
mkdir -p "$TMPDIR" "$build/crashes"

for target in "${targets[@]}"; do
    echo "== Fuzzing $target for ${seconds} s"
    # New inputs go to a working corpus; the committed seeds are only read.
    mkdir -p "$build/corpus/$target"
    # An input that takes more than 10 s counts as a hang, and fails too.
    if ! "$build/tests/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
            -artifact_prefix="$build/crashes/$target-" \
            "$build/corpus/$target" "tests/fuzz/corpus/$target" > "$build/$target.log" 2>&1; then
        tail -n 60 "$build/$target.log"
        echo "FAIL: the $target fuzzer found a crash; the input is in $build/crashes"
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$target.log" || true
done
