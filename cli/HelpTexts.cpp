#include "cli/HelpTexts.h"

#include <map>

namespace
{
    const char* const exitCodes =
        "Exit codes:\n"
        "  0    done (also when there was nothing to do)\n"
        "  1    a product's install, update, uninstall, download or repair failed,\n"
        "       a verified product is damaged or not installed, outdated found\n"
        "       updates, or the output couldn't be written\n"
        "  2    the command line or a product id is wrong, or a question needs a\n"
        "       terminal (use --yes)\n"
        "  3    the product list couldn't be loaded (from the server, or with --from\n"
        "       from the folder)\n"
        "  4    listed from the records of installed products, without the product list\n"
        "  130  interrupted with Ctrl-C\n";

    const std::map<std::string, std::string> examples {
        { "",          "  quenlor-plugins list\n"
                       "  quenlor-plugins install glass-organ\n"
                       "  quenlor-plugins update --all\n"
                       "  quenlor-plugins help install\n" },
        { "list",      "  quenlor-plugins list\n"
                       "  quenlor-plugins ls glass-organ tidal-delay\n"
                       "  quenlor-plugins list --json > products.json\n"
                       "  QUENLOR_CHANNEL=public quenlor-plugins list\n" },
        { "outdated",  "  quenlor-plugins outdated\n"
                       "  quenlor-plugins outdated --json\n"
                       "  if quenlor-plugins outdated; then echo \"nothing to update\"; fi\n" },
        { "info",      "  quenlor-plugins info glass-organ\n"
                       "  quenlor-plugins info glass-organ --json\n" },
        { "install",   "  quenlor-plugins install glass-organ tidal-delay\n"
                       "  quenlor-plugins install glass-organ --no-app\n"
                       "  quenlor-plugins install glass-organ --dry-run\n"
                       "  quenlor-plugins install --all\n"
                       "  quenlor-plugins install --from /Volumes/USB/quenlor --all\n" },
        { "update",    "  quenlor-plugins update --all --dry-run\n"
                       "  quenlor-plugins update --all\n"
                       "  quenlor-plugins upgrade glass-organ\n"
                       "  quenlor-plugins update --from /Volumes/USB/quenlor --all\n" },
        { "download",  "  quenlor-plugins download --all --to /Volumes/USB/quenlor\n"
                       "  quenlor-plugins download glass-organ tidal-delay --to ~/quenlor-offline\n"
                       "  quenlor-plugins download --all --to /Volumes/USB/quenlor --channel beta\n"
                       "  # then, on the machine without the internet:\n"
                       "  quenlor-plugins install --from /Volumes/USB/quenlor --all\n" },
        { "uninstall", "  quenlor-plugins uninstall tidal-delay\n"
                       "  quenlor-plugins uninstall --yes tidal-delay glass-organ\n"
                       "  quenlor-plugins --json remove -y tidal-delay\n" },
        { "verify",    "  quenlor-plugins verify\n"
                       "  quenlor-plugins verify glass-organ --json\n" },
        { "repair",    "  quenlor-plugins repair glass-organ\n"
                       "  quenlor-plugins repair glass-organ tidal-delay --quiet\n" },
        { "login",     "  quenlor-plugins login\n"
                       "  quenlor-plugins login --no-browser\n" },
        { "logout",    "  quenlor-plugins logout\n" },
        { "whoami",    "  quenlor-plugins whoami\n" },
        { "log",       "  quenlor-plugins log\n"
                       "  quenlor-plugins log -n 100 > support.txt\n" },
        { "help",      "  quenlor-plugins help\n"
                       "  quenlor-plugins help update\n" },
    };
}

namespace HelpTexts
{
std::string footerFor (const std::string& command)
{
    return "\nExamples:\n" + examples.at (command) + "\n" + exitCodes;
}
}
