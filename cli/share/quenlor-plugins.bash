# Bash completion for quenlor-plugins: its commands, each command's options,
# and the channels.
_quenlor_plugins() {
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="list outdated install update uninstall verify repair login logout whoami log help"
    local words

    if [ "$COMP_CWORD" -eq 1 ]; then
        words="$commands --help --version"
    elif [ "$previous" = --channel ]; then
        words="public beta"
    else
        case ${COMP_WORDS[1]} in
            list | outdated) words="--channel --json --verbose -v --help" ;;
            install)         words="--no-app --dry-run --json --quiet -q --wait --channel --verbose -v --help" ;;
            update)          words="--all --dry-run --json --quiet -q --wait --channel --verbose -v --help" ;;
            uninstall)       words="--yes -y --dry-run --json --quiet -q --wait --channel --verbose -v --help" ;;
            verify)          words="--json --quiet -q --verbose -v --help" ;;
            repair)          words="--json --quiet -q --wait --verbose -v --help" ;;
            login)           words="--no-browser --verbose -v --help" ;;
            log)             words="--lines -n --verbose -v --help" ;;
            help)            words=$commands ;;
            *)               words="--verbose -v --help" ;;
        esac
    fi

    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$current")
}
complete -F _quenlor_plugins quenlor-plugins
