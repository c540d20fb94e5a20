#include "cli/ServerNote.h"
#include "server/ServerSettings.h"

juce::String serverNote (const Request& request)
{
    if (! request.verbose)
        return {};

    const juce::URL server (ServerSettings::serverUrl());
    const auto port = server.getPort();
    return "\nServer: " + server.getDomain() + (port > 0 ? ":" + juce::String (port) : juce::String());
}
