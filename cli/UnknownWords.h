#pragma once

#include <juce_core/juce_core.h>

#include <CLI/CLI.hpp>

#include <optional>

/** True for "-x" and "--name", false for "-5" and other values. */
bool isOptionWord (const std::string& word);

/** The command that a word names, by its name or another word for it;
    nullptr when none does. */
const CLI::App* commandNamed (const CLI::App& app, const std::string& word);

/** What is wrong with a command or an option name on the command line that
    the program doesn't know, with the nearest one it does; nothing when
    every name is known. */
std::optional<juce::String> unknownName (const CLI::App& app, const std::vector<std::string>& words);
