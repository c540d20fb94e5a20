#!/usr/bin/env bash
# How long a shell waits for product ids when the user presses Tab: the
# program's hidden completion command, run again and again on a product list
# of 500 ids in a scratch home, against two references run in the same go:
# /bin/true (starting any process) and `quenlor-plugins --version` (starting
# the program and reading its command line). Prints the mean time of each
# and the ratios. A completion should feel instant: well under 50 ms.
#   bench/completion-ids-benchmark.sh build/tests/cli/quenlor-plugins [RUNS]
set -euo pipefail
program=$(realpath "$1") runs=${2:-200}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch

data="$HOME/Library/Application Support/Quenlor/Quenlor Plugins"
mkdir -p "$data"
{
    printf '{"channel": "public", "ids": ['
    for i in $(seq 1 500); do printf '%s"product-%03d"' "$([ "$i" -gt 1 ] && echo ', ')" "$i"; done
    printf ']}\n'
} > "$data/known-products.json"
[ "$("$program" __complete-ids products | wc -l)" = 500 ] || { echo "the program did not offer the 500 ids"; exit 1; }

mean_ms() {  # command...
    local start end
    start=$(date +%s%N)
    for _ in $(seq 1 "$runs"); do "$@" > /dev/null; done
    end=$(date +%s%N)
    echo $(( (end - start) / runs / 1000 ))  # microseconds
}

true_us=$(mean_ms /bin/true)
version_us=$(mean_ms "$program" --version)
ids_us=$(mean_ms "$program" __complete-ids products)

awk -v t="$true_us" -v v="$version_us" -v i="$ids_us" -v runs="$runs" 'BEGIN {
    printf "runs each:                         %d\n", runs
    printf "/bin/true:                         %.2f ms\n", t / 1000
    printf "quenlor-plugins --version:         %.2f ms\n", v / 1000
    printf "__complete-ids products (500 ids): %.2f ms  (%.2f x --version, %.1f x /bin/true)\n", i / 1000, i / v, i / t
}'
