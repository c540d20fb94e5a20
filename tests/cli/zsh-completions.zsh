#!/usr/bin/env zsh
# Prints, one a line, the matches that zsh's completion system offers when
# Tab is pressed at the end of a command line: an interactive zsh in a
# pseudo-terminal, compinit with the given folder first on fpath, and
# compadd wrapped so that each match it is given is printed as well.
#   zsh-completions.zsh COMPLETION-FOLDER 'quenlor-plugins install '
emulate -L zsh
completion_folder=$1 line=$2
zmodload zsh/zpty

# Reads what the shell shows until the marker (written split, so that the
# echo of the command that prints it does not count); fails after 10 s.
output=
read_until() {  # marker
    integer waited=0
    while (( waited++ < 200 )); do
        if zpty -rt shell chunk; then
            output+=$chunk
            [[ $output == *"$1"* ]] && return 0
        else
            sleep 0.05
        fi
    done
    print -u2 "zsh showed no $1: ${(q+)output}"
    exit 1
}

zpty shell zsh -f -i
zpty -w shell "PS1='' PROMPT_EOL_MARK=''; fpath=(${(q)completion_folder} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w shell "zstyle ':completion:*' list-prompt ''; zstyle ':completion:*' menu no; unsetopt beep"
# Matches asked for into an array (-O, -A, -D) are only being looked at;
# the others are the ones offered.
zpty -w shell 'compadd () {
    if [[ " $* " == *" -"[OAD]" "* ]]; then builtin compadd "$@"; return; fi
    local -a hits; builtin compadd -A hits "$@"
    (( $#hits )) && print -rl -- "" "<match>"${^hits} > /dev/tty
    builtin compadd "$@"
}'
# Tab completes, then says that it has.
zpty -w shell 'complete-and-say() { zle complete-word; print -n "<compl""eted>" > /dev/tty }; zle -N complete-and-say; bindkey "^I" complete-and-say'
zpty -w shell "print '<rea''dy>'"
read_until '<ready>'

output=
zpty -n -w shell "$line"$'\t'
read_until '<completed>'
zpty -n -w shell $'\C-u'
zpty -w shell "print '<end''ed>'"
read_until '<ended>'
zpty -d shell

print -rl -- ${(u)${${(M)${(f)output//$'\r'/}:#<match>*}#<match>}%%$'\e'*}
