#!/usr/bin/env bash
# The manual page renders without a warning and has a section for every
# command the program knows; the bash completion offers, for every command,
# exactly the options its help lists; the zsh and fish completions know
# every command and long option; the page lists every JSON code.
set -euo pipefail
program=$1 manual=$2 completion=$3
zsh_completion=$(dirname "$completion")/_quenlor-plugins
fish_completion=$(dirname "$completion")/quenlor-plugins.fish

warnings=$(groff -man -Tutf8 -ww -z "$manual" 2>&1)
[ -z "$warnings" ] || { echo "the manual page has warnings: $warnings"; exit 1; }
rendered=$(MANWIDTH=80 man -l "$manual" 2>&1)

# A command's other names follow its own, after a comma ("list, ls").
commands=$("$program" help | sed -n '/^Commands:/,/^$/p' | awk 'NF > 1 { sub(/,$/, "", $1); print $1 }')
[ -n "$commands" ] || { echo "no commands in the help"; exit 1; }

# shellcheck source=/dev/null
source "$completion"

for command in $commands; do
    grep -q "^   $command\$" <<< "$rendered" || { echo "the manual page has no section for $command"; exit 1; }

    COMP_WORDS=(quenlor-plugins "$command" -) COMP_CWORD=2
    _quenlor_plugins
    offered=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
    listed=$("$program" help "$command" | sed -n '/^Options:/,/^$/p' | grep -oE '^ +(-[a-z],)?--[a-z-]+' \
             | tr ',' '\n' | tr -d ' ' | grep -vx -- -h | sort -u)
    [ "$offered" = "$listed" ] || { echo "completion for $command offers '$offered', its help lists '$listed'"; exit 1; }

    grep -q "'$command:" "$zsh_completion" || { echo "the zsh completion lacks $command"; exit 1; }
    grep -q "^set -l commands .*\b$command\b" "$fish_completion" || { echo "the fish completion lacks $command"; exit 1; }

    for option in $(grep -- '^--' <<< "$listed"); do
        [ "$option" = --help ] && continue
        grep -q -e "${option}[][}]" "$zsh_completion" || { echo "the zsh completion lacks $option"; exit 1; }
        grep -q -- "-l ${option#--}\b" "$fish_completion" || { echo "the fish completion lacks $option"; exit 1; }
    done
done

# One FILES section, and every JSON code a script may meet is listed: the
# manual page travels with the program, the README does not.
[ "$(grep -c '^\.SH FILES' "$manual")" = 1 ] || { echo "the manual page has more than one FILES section"; exit 1; }
for code in $(sed -n 's/.*constexpr const char\* [A-Za-z]* = "\([a-z-]*\)".*/\1/p' "$(dirname "$completion")/../JsonCodes.h"); do
    grep -qF -- "${code//-/\\-}" "$manual" || { echo "the manual page does not list the JSON code $code"; exit 1; }
done

COMP_WORDS=(quenlor-plugins uninst) COMP_CWORD=1
_quenlor_plugins
[ "${COMPREPLY[*]}" = uninstall ] || { echo "completing a command gave '${COMPREPLY[*]}'"; exit 1; }
COMP_WORDS=(quenlor-plugins list --channel b) COMP_CWORD=3
_quenlor_plugins
[ "${COMPREPLY[*]}" = beta ] || { echo "completing a channel gave '${COMPREPLY[*]}'"; exit 1; }
echo "the manual page and the completion match the program"
