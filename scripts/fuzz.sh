#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each from its committed
# seed corpus. Fails when a target finds a crash or a hang; the input that
# caused it is kept in build/fuzz/crashes.
#
# By default each target runs a fixed number of inputs from a fixed random
# seed, about a minute each on a two-core machine, so that the test command
# tries the same inputs each time rather than passing or failing by the luck
# of the draw. QUENLOR_FUZZ_SECONDS=N explores instead: a new seed and N
# seconds for each target, adding to the working corpus in build/fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${QUENLOR_FUZZ_SECONDS:-}
build=build/fuzz
targets=(catalog property_list version archive binary_property_list)
declare -A runs=([catalog]=300000 [property_list]=150000 [version]=2000000 [archive]=3000 [binary_property_list]=500000)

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
    # New inputs go to a working corpus; the committed seeds are only read.
    corpus="$build/corpus/$target"
    if [ -n "$seconds" ]; then
        echo "== Fuzzing $target for $seconds s"
        bound=(-max_total_time="$seconds")
    else
        echo "== Fuzzing $target: ${runs[$target]} inputs from a fixed seed"
        bound=(-seed=1 -runs="${runs[$target]}")
        # What an earlier run found would change the inputs that follow.
        rm -rf "$corpus"
    fi
    mkdir -p "$corpus"
    # An input that takes more than 10 s counts as a hang, and fails too.
    if ! "$build/tests/fuzz/${target}_fuzzer" "${bound[@]}" -timeout=10 -print_final_stats=1 \
            -artifact_prefix="$build/crashes/$target-" \
            "$corpus" "tests/fuzz/corpus/$target" > "$build/$target.log" 2>&1; then
        tail -n 60 "$build/$target.log"
        echo "FAIL: the $target fuzzer found a crash; the input is in $build/crashes"
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$target.log" || true
done
