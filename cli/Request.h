#pragma once

#include <juce_core/juce_core.h>

/** One command of the program with its arguments, as read from the command line. */
struct Request
{
    enum class Command { list, outdated, info, install, update, uninstall, download, verify, repair, login, logout, whoami, log };

    Command command = Command::list;
    juce::StringArray ids;
    juce::String channel { "public" };   // never the window's choice, so that a script does what it did yesterday
    juce::String channelOrigin; // where the channel was asked: "--channel", "QUENLOR_CHANNEL", or empty for the default
    juce::File fromFolder;      // install and update: the folder of installers to take the products from
    juce::File toFolder;        // download: the folder of installers to fill
    bool json = false;
    bool noApp = false;
    bool all = false;
    bool yes = false;
    bool dryRun = false;
    bool quiet = false;
    bool wait = false;
    bool verbose = false;
    bool noBrowser = false;
    int lines = 20;
};
