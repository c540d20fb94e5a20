#pragma once

#include "cli/Request.h"

/** The word a command is typed as, and is named by in the JSON documents:
    `update` also for `upgrade`, which is another word for the same command. */
juce::String commandName (Request::Command command);
