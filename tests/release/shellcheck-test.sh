#!/usr/bin/env bash
# Every shell script of the repository passes ShellCheck at the warning
# level, and every run: block of the Mac workflow and its actions at every
# level, each block as the runner runs it (bash, with the ${{ }} expressions
# put in: here a plain word stands in for each).
set -euo pipefail
repo=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

command -v shellcheck > /dev/null || { echo "FAIL: shellcheck is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

cd "$repo"
find . \( -path ./node_modules -o -path ./build \) -prune -o -name '*.sh' -print0 \
    | xargs -0 shellcheck --external-sources --source-path=SCRIPTDIR --severity=warning

python3 - "$scratch" .github/workflows/*.yml .github/actions/*/action.yml <<'PY'
import pathlib, re, sys, yaml

scratch = pathlib.Path(sys.argv[1])
for source in sys.argv[2:]:
    document = yaml.safe_load(open(source))
    jobs = document.get("jobs", {"action": document.get("runs", {})})
    for job_name, job in jobs.items():
        for number, step in enumerate(job.get("steps", [])):
            if "run" not in step:
                continue
            script = re.sub(r"\$\{\{.*?\}\}", "github_expression", step["run"])
            name = re.sub(r"[^A-Za-z0-9]+", "-", f"{source}-{job_name}-{number}-{step.get('name', '')}")
            (scratch / f"{name}.sh").write_text("#!/usr/bin/env bash\n" + script)
PY
ls "$scratch"/*.sh > /dev/null || { echo "FAIL: no run: blocks found" >&2; exit 1; }
shellcheck "$scratch"/*.sh
echo "shellcheck: ok"
