#include "server/ServerCall.h"
#include "server/ReplyText.h"
#include "server/RequestGate.h"
#include "server/ServerSettings.h"

namespace
{
    std::unique_ptr<juce::InputStream> post (const juce::String& path, const juce::var& body, int& status, int timeoutMs)
    {
        const auto address = ServerSettings::serverUrl() + path;

        if (! RequestGate::allows (address))
            return nullptr;

        const auto json = juce::JSON::toString (body, true, 15);
        const auto url = juce::URL (address)
                             .withPOSTData (juce::MemoryBlock (json.toRawUTF8(), json.getNumBytesAsUTF8()));

        return url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)
                                          .withExtraHeaders ("Content-Type: application/json")
                                          .withConnectionTimeoutMs (timeoutMs)
                                          .withStatusCode (&status));
    }

    juce::Result unreadable (int status)
    {
        return juce::Result::fail ("The licence server sent a reply we couldn't read (error " + juce::String (status) + ").");
    }
}

juce::Result callServer (const juce::String& path, const juce::var& body, juce::var& reply, bool* loggedOut, int timeoutMs,
                         ServerAnswer* answer)
{
    int status = 0;
    auto stream = post (path, body, status, timeoutMs);

    if (answer != nullptr)
        *answer = ServerAnswer::of (ServerSettings::serverUrl(), status);

    if (stream == nullptr)
        return juce::Result::fail ("Couldn't reach the licence server. Check your internet connection.");

    juce::String text;
    const auto fitted = ReplyText::read (*stream, text);
    stream.reset();

    if (! fitted || ReplyText::parseJson (text, reply).failed() || ! reply.isObject())
        return unreadable (status);

    if (static_cast<bool> (reply["ok"]))
        return juce::Result::ok();

    if (loggedOut != nullptr && static_cast<bool> (reply["loggedOut"]))
        *loggedOut = true;

    const auto error = reply["error"].toString();
    return juce::Result::fail (error.isNotEmpty() ? error : "The licence server said no.");
}

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* made = new juce::DynamicObject();

    for (const auto& [name, value] : properties)
        made->setProperty (name, value);

    return juce::var (made);
}
