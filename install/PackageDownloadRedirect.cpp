#include "install/PackageDownloadRedirect.h"

namespace
{
    juce::String schemeOf (const juce::String& url)
    {
        return url.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    }
}

juce::String redirectRefusal (const juce::String& from, const juce::String& to)
{
    const auto next = schemeOf (to);

    if (! to.contains ("://") || (next != "http" && next != "https"))
        return "a redirect to an address that isn't http or https";

    if (schemeOf (from) == "https" && next == "http")
        return "a redirect from https to http";

    return {};
}
