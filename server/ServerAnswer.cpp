#include "server/ServerAnswer.h"

ServerAnswer ServerAnswer::of (const juce::String& address, int status)
{
    const auto afterScheme = address.contains ("://") ? address.fromFirstOccurrenceOf ("://", false, false) : address;
    const auto authority = afterScheme.upToFirstOccurrenceOf ("/", false, false)
                                      .upToFirstOccurrenceOf ("?", false, false)
                                      .upToFirstOccurrenceOf ("#", false, false);
    return { authority.fromLastOccurrenceOf ("@", false, false), status };
}

juce::String ServerAnswer::describe() const
{
    if (status == notKnown)
        return host;

    return host + (status == noAnswer ? juce::String (" (no answer)") : " (HTTP " + juce::String (status) + ")");
}
