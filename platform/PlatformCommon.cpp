#include "platform/Platform.h"
#include "platform/PlatformDetail.h"

namespace Platform
{
namespace
{
    juce::File& systemApplicationsOverride()
    {
        static juce::File folder;
        return folder;
    }
}

namespace detail
{
    std::function<bool (const juce::String&)>& testOpener()
    {
        static std::function<bool (const juce::String&)> opener;
        return opener;
    }
}

juce::File homeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File userApplicationsFolder()
{
    return homeFolder().getChildFile ("Applications");
}

juce::File systemApplicationsFolder()
{
    const auto& replaced = systemApplicationsOverride();
    return replaced == juce::File() ? juce::File ("/Applications") : replaced;
}

void useSystemApplicationsFolderForTesting (const juce::File& folder)
{
    systemApplicationsOverride() = folder;
}

void useOpenerForTesting (std::function<bool (const juce::String&)> opener)
{
    detail::testOpener() = std::move (opener);
}
}
