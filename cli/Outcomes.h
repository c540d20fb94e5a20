#pragma once

#include "catalog/Product.h"
#include "cli/Console.h"
#include "cli/Request.h"
#include "server/ServerAnswer.h"
#include "verify/CopyCheck.h"

#include <optional>

/** Each product's outcome of an install, update, uninstall, download, verify
    or repair. As text, a line per product as it ends ("Name: message";
    failures on the error stream, except the damage a check found, which is
    its result). With --json, one document on standard output once all
    have ended, each product with a fixed outcome code beside the message:
    installed, updated, uninstalled, up-to-date, not-installed, kept,
    failed, would-install, would-update, would-uninstall, downloaded or
    already-downloaded, and for verify and repair intact, damaged, unknown and
    repaired. A damaged product's files follow its message: as lines, or as
    the lists missing, changed and added. */
class Outcomes final
{
public:
    Outcomes (const Request& request, Console& console);

    /** With --verbose, a failure is followed by the server that the
        product's download asked, when there was one. */
    void add (const Product& product, const juce::String& code, bool ok, const juce::String& message,
              const ServerAnswer& server = {}, const CopyCheckResult* damage = nullptr);

    /** Prints the JSON document, if asked for, and returns the exit code. */
    int finish (int exitCode);

private:
    struct Entry
    {
        juce::String id, name, code, message;
        bool ok;
        std::optional<CopyCheckResult> damage;
    };

    const Request& request;
    Console& console;
    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (Outcomes)
};
