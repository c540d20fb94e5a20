#!/usr/bin/env bash
# The completions for bash, zsh and fish, each in its own shell, against the
# real program: commands, options, channels, and product ids read through the
# program from the files it keeps in a scratch home (the ids of the last
# product list for install, the installed ones for update and uninstall).
set -euo pipefail
program=$1 share=$2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

PATH="$(dirname "$program"):$PATH"
export HOME=$scratch PATH
data="$HOME/Library/Application Support/Quenlor/Quenlor Plugins"

[ -z "$(quenlor-plugins __complete-ids products)" ] || fail "ids offered before any product list was loaded"
set +e; quenlor-plugins __complete-ids everything > /dev/null 2>&1; rc=$?; set -e
[ "$rc" = 2 ] || fail "an unknown kind of ids: exit $rc, not 2"

mkdir -p "$data"
printf '{"channel": "public", "ids": ["glass-organ", "tidal-delay", "ember-drive"]}\n' > "$data/known-products.json"
printf '{"products": [{"id": "tidal-delay", "name": "Tidal Delay", "version": "1.4.2"}]}\n' > "$data/installed.json"

# What each shell offers for a command line, as sorted words on one line.
bash_offers() {  # line
    (
        # shellcheck source=/dev/null
        source "$share/quenlor-plugins.bash"
        read -ra COMP_WORDS <<< "$1"
        [[ $1 == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _quenlor_plugins
        printf '%s\n' "${COMPREPLY[@]}"
    ) | sort | xargs
}
zsh_offers() { zsh "$here/zsh-completions.zsh" "$share" "$1" | sort | xargs; }
fish_offers() { fish --no-config -c "source '$share/quenlor-plugins.fish'; complete -C '$1'" | cut -f1 | sort | xargs; }

# line | what every shell offers for it
cases=(
    "quenlor-plugins ins|install"
    "quenlor-plugins install |ember-drive glass-organ tidal-delay"
    "quenlor-plugins install g|glass-organ"
    "quenlor-plugins install glass-organ t|tidal-delay"
    "quenlor-plugins uninstall |tidal-delay"
    "quenlor-plugins update |tidal-delay"
    "quenlor-plugins install --no|--no-app"
    "quenlor-plugins uninstall --y|--yes"
    "quenlor-plugins list --channel |beta public"
    "quenlor-plugins info g|glass-organ"
    "quenlor-plugins remove |tidal-delay"
    "quenlor-plugins install --y|--yes"
)
for case in "${cases[@]}"; do
    line=${case%%|*} expected=${case#*|}
    for shell in bash zsh fish; do
        offered=$("${shell}_offers" "$line")
        [ "$offered" = "$expected" ] || fail "$shell offers '$offered' for '$line', not '$expected'"
    done
done

# Commands at the start: every shell knows them all.
for shell in bash zsh fish; do
    offered=" $("${shell}_offers" "quenlor-plugins ") "
    for command in list ls outdated info install update upgrade uninstall remove login logout whoami log help; do
        [[ $offered == *" $command "* ]] || fail "$shell does not offer $command: $offered"
    done
done
echo "completions: ok"
