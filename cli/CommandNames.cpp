#include "cli/CommandNames.h"

juce::String commandName (Request::Command command)
{
    using Command = Request::Command;

    switch (command)
    {
        case Command::list:      return "list";
        case Command::outdated:  return "outdated";
        case Command::info:      return "info";
        case Command::install:   return "install";
        case Command::update:    return "update";
        case Command::uninstall: return "uninstall";
        case Command::download:  return "download";
        case Command::verify:    return "verify";
        case Command::repair:    return "repair";
        case Command::login:     return "login";
        case Command::logout:    return "logout";
        case Command::whoami:    return "whoami";
        case Command::log:       return "log";
    }

    return {};
}
