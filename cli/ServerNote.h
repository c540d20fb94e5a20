#pragma once

#include "cli/Request.h"

/** With --verbose, a line to follow a failure: which server the program
    talked to (host and port only: never a path, a token or a download
    address). Empty otherwise. */
juce::String serverNote (const Request& request);
