# Fish completion for quenlor-plugins: its commands, each command's options,
# the channels, folders after --to and --from, and product ids: those of the
# last product list loaded for list, info, install and download, the installed ones for
# update, uninstall, verify and repair, which the program reads from its own
# small files, never from the network.
set -l commands list ls outdated info install update upgrade uninstall remove download verify repair login logout whoami log help

complete -c quenlor-plugins -f
complete -c quenlor-plugins -n "not __fish_seen_subcommand_from $commands" -a "$commands"
complete -c quenlor-plugins -n "not __fish_seen_subcommand_from $commands" -l version -d "Print the program's version"
complete -c quenlor-plugins -s h -l help -d "Print the help"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from $commands" -s v -l verbose -d "Name the server after a failure"

complete -c quenlor-plugins -n "__fish_seen_subcommand_from list ls outdated info install update upgrade uninstall remove download" -l channel -x -a "public beta" -d "The product list to use"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from list ls outdated info install update upgrade uninstall remove download verify repair" -l json -d "One JSON document"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from install update upgrade uninstall remove" -l dry-run -d "Say what would be done, and do nothing"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from install update upgrade uninstall remove download verify repair" -s q -l quiet -d "Show no progress"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from install update upgrade uninstall remove repair" -l wait -d "Wait for another install to finish"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from install" -l no-app -d "Only the AU and VST3"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from update upgrade" -l all -d "Every installed product that has an update"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from install" -l all -d "Every product of the list, or of the folder"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from download" -l all -d "Every product of the catalog"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from install update upgrade" -l from -x -a "(__fish_complete_directories)" -d "Take the products from a folder made by download"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from download" -l to -x -a "(__fish_complete_directories)" -d "The folder to put the installers in"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from install update upgrade uninstall remove download repair" -s y -l yes -d "Do not ask first"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from login" -l no-browser -d "Print the address only"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from log" -s n -l lines -x -d "How many entries"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from help" -a "$commands"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from list ls info install download" -a "(quenlor-plugins __complete-ids products 2> /dev/null)"
complete -c quenlor-plugins -n "__fish_seen_subcommand_from update upgrade uninstall remove verify repair" -a "(quenlor-plugins __complete-ids installed 2> /dev/null)"
