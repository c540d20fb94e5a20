#!/usr/bin/env bash
# Builds the development configuration of the application against the
# reference server and runs every end-to-end test on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/../.."

export QUENLOR_E2E_BUILD="$PWD/build/e2e"
export QUENLOR_E2E_DATA="$PWD/build/e2e-server"
export QUENLOR_E2E_PORT=${QUENLOR_E2E_PORT:-18421}
export QUENLOR_E2E_SHOTS="$PWD/build/e2e-screenshots"

scripts/build-dev.sh "$QUENLOR_E2E_BUILD" "$QUENLOR_E2E_DATA" "$QUENLOR_E2E_PORT"
rm -rf "$QUENLOR_E2E_SHOTS"

passed=0 failed=0
for test in tests/e2e/test-*.sh; do
    echo "== End to end: $(basename "$test")"
    if scripts/with-display.sh bash "$test"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
    fi
done

echo "e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
