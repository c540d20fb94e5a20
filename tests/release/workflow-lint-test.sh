#!/usr/bin/env bash
# The Mac workflow cannot run here; it and its actions are checked against
# the GitHub Actions schemas by action-validator (from the npm registry,
# working offline).
set -euo pipefail
repo=$1
validator="$repo/node_modules/.bin/action-validator"
[ -x "$validator" ] || { echo "FAIL: action-validator is missing: run npm ci in $repo" >&2; exit 1; }

for workflow in "$repo"/.github/workflows/*.yml "$repo"/.github/actions/*/action.yml; do
    "$validator" "$workflow"
done
echo "workflow lint: ok"
