#pragma once

#include "cli/Console.h"
#include "cli/Request.h"

#include <optional>

/** The JSON document of a command that failed before it came to any product
    (the product list couldn't be loaded, an id is unknown, the command line
    is wrong): no products, and an error with its fixed code and message. It
    has the shape of the command's own document (that of `list --json` for
    list, outdated and info, that of the outcomes for the others), with the
    channel or the command where they are known. */
juce::String earlyFailureJson (std::optional<Request::Command> command, const juce::String& channel,
                               const juce::String& code, const juce::String& message);

/** Ends a command that failed before any product: the message on the error
    stream and, with --json, the document above on standard output, so that
    a script reading it always has one. Returns exitCode. */
int failedBeforeAnyProduct (const Request& request, Console& console, const juce::String& channel,
                            const juce::String& code, const juce::String& message, int exitCode);
