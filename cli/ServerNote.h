#pragma once

#include "cli/Request.h"
#include "server/ServerAnswer.h"

/** With --verbose, a line to follow a failure: which server the program
    asked and the status of its answer (the host and port only: never a
    path, a token or a download address). Without an answer to name, the
    server the program talks to. Empty otherwise. */
juce::String serverNote (const Request& request, const ServerAnswer& answer = {});
