#include "cli/ServerNote.h"
#include "server/ServerSettings.h"

juce::String serverNote (const Request& request, const ServerAnswer& answer)
{
    if (! request.verbose)
        return {};

    const auto named = answer.host.isNotEmpty() ? answer : ServerAnswer::of (ServerSettings::serverUrl(), ServerAnswer::notKnown);
    return "\nServer: " + named.describe();
}
