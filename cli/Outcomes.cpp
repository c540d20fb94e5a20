#include "cli/Outcomes.h"
#include "cli/JsonText.h"
#include "cli/ProgramWording.h"
#include "cli/ProgressLine.h"
#include "cli/ServerNote.h"

namespace
{
    const char* commandName (Request::Command command)
    {
        switch (command)
        {
            case Request::Command::install:   return "install";
            case Request::Command::update:    return "update";
            case Request::Command::uninstall: return "uninstall";
            case Request::Command::download:  return "download";
            default:                          return "";
        }
    }
}

Outcomes::Outcomes (const Request& requestToUse, Console& consoleToUse)
    : request (requestToUse), console (consoleToUse)
{
}

void Outcomes::add (const Product& product, const juce::String& code, bool ok, const juce::String& message,
                    const ServerAnswer& server)
{
    if (request.json)
        entries.push_back ({ product.id, product.name, code, inProgramWords (message).trimEnd(), ok });
    else if (ok)
        console.out << ProgressLine::outcome (product.name, message) << std::endl;
    else
        console.err << ProgressLine::outcome (product.name, message)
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
                      + ", \"message\": " + jsonQuoted (entry.message) + " }");

    const auto list = products.isEmpty() ? juce::String ("[]") : "[\n" + products.joinIntoString (",\n") + "\n  ]";
    console.out << "{\n  \"schemaVersion\": 1,\n  \"command\": " << jsonQuoted (commandName (request.command)) << ",\n  \"products\": " << list << "\n}\n";
    console.out.flush();
    return exitCode;
}
