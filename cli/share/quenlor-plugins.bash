# Bash completion for quenlor-plugins: its commands, each command's options,
# the channels, folders after --to and --from, and product ids: those of the
# last product list loaded for list, info, install and download, the installed ones for
# update, uninstall, verify and repair. The program reads the ids from its own
# small files, never from the network.
_quenlor_plugins() {
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="list ls outdated info install update upgrade uninstall remove download verify repair login logout whoami log help"
    local words ids=

    case ${COMP_WORDS[1]} in
        list | ls | info | install | download)                  ids=products ;;
        update | upgrade | uninstall | remove | verify | repair) ids=installed ;;
    esac

    if [ "$COMP_CWORD" -eq 1 ]; then
        words="$commands --help --version"
    elif [ "$previous" = --channel ]; then
        words="public beta"
    elif [ "$previous" = --to ] || [ "$previous" = --from ]; then
        mapfile -t COMPREPLY < <(compgen -d -- "$current")
        return
    elif [ -n "$ids" ] && [[ $current != -* ]]; then
        words=$(quenlor-plugins __complete-ids "$ids" 2> /dev/null)
    else
        case ${COMP_WORDS[1]} in
            list | ls | outdated | info) words="--channel --json --verbose -v --help" ;;
            install)            words="--no-app --from --all --dry-run --json --quiet -q --wait --yes -y --channel --verbose -v --help" ;;
            update | upgrade)   words="--all --from --dry-run --json --quiet -q --wait --yes -y --channel --verbose -v --help" ;;
            download)           words="--all --to --json --quiet -q --yes -y --channel --verbose -v --help" ;;
            uninstall | remove) words="--yes -y --dry-run --json --quiet -q --wait --channel --verbose -v --help" ;;
            verify)             words="--json --quiet -q --verbose -v --help" ;;
            repair)             words="--json --quiet -q --wait --yes -y --verbose -v --help" ;;
            login)           words="--no-browser --verbose -v --help" ;;
            log)             words="--lines -n --verbose -v --help" ;;
            help)            words="$commands --help" ;;
            *)               words="--verbose -v --help" ;;
        esac
    fi

    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$current")
}
complete -F _quenlor_plugins quenlor-plugins
