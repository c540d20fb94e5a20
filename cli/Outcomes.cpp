#include "cli/Outcomes.h"
#include "cli/CommandNames.h"
#include "cli/JsonText.h"
#include "cli/ProgramWording.h"
#include "cli/ProgressLine.h"
#include "cli/ServerNote.h"
#include "common/EscapedText.h"

namespace
{
    // Each file on a line of its own, as a file's name may be long.
    juce::String damageLines (const CopyCheckResult& damage)
    {
        juce::String lines;

        for (const auto& [word, paths] : { std::pair { "missing", &damage.missing }, { "changed", &damage.changed },
                                           { "added", &damage.added } })
            for (const auto& path : *paths)
                lines << "\n" << word << ":  " << escapedText (path);

        return lines;
    }

    juce::String jsonList (const juce::StringArray& texts)
    {
        juce::StringArray quoted;

        for (const auto& text : texts)
            quoted.add (jsonQuoted (text));

        return "[" + quoted.joinIntoString (", ") + "]";
    }

    juce::String damageMembers (const CopyCheckResult& damage)
    {
        return ", \"missing\": " + jsonList (damage.missing) + ", \"changed\": " + jsonList (damage.changed)
             + ", \"added\": " + jsonList (damage.added);
    }
}

Outcomes::Outcomes (const Request& requestToUse, Console& consoleToUse)
    : request (requestToUse), console (consoleToUse)
{
}

void Outcomes::add (const Product& product, const juce::String& code, bool ok, const juce::String& message,
                    const ServerAnswer& server, const CopyCheckResult* damage)
{
    if (request.json)
    {
        entries.push_back ({ product.id, product.name, code, inProgramWords (message).trimEnd(), ok,
                             damage != nullptr ? std::optional<CopyCheckResult> (*damage) : std::nullopt });
        return;
    }

    const auto shown = damage != nullptr ? message + damageLines (*damage) : message;

    // What a check found damaged is its result, for `verify > report.txt`.
    if (ok || damage != nullptr)
        console.out << ProgressLine::outcome (product.name, shown) << std::endl;
    else
        console.err << ProgressLine::outcome (product.name, shown)
                    << (server.host.isNotEmpty() ? serverNote (request, server) : juce::String()) << std::endl;
}

int Outcomes::finish (int exitCode)
{
    if (! request.json)
        return exitCode;

    juce::StringArray products;

    for (const auto& entry : entries)
        products.add ("    { \"id\": " + jsonQuoted (entry.id) + ", \"name\": " + jsonQuoted (entry.name)
                      + ", \"outcome\": " + jsonQuoted (entry.code) + ", \"ok\": " + (entry.ok ? "true" : "false")
                      + ", \"message\": " + jsonQuoted (entry.message)
                      + (entry.damage.has_value() ? damageMembers (*entry.damage) : juce::String()) + " }");

    const auto list = products.isEmpty() ? juce::String ("[]") : "[\n" + products.joinIntoString (",\n") + "\n  ]";
    console.out << "{\n  \"schemaVersion\": 1,\n  \"command\": " << jsonQuoted (commandName (request.command)) << ",\n  \"products\": " << list << "\n}\n";
    console.out.flush();
    return exitCode;
}
