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

    std::function<void()>& testAudioUnitRegistryRefresh()
    {
        static std::function<void()> refresh;
        return refresh;
    }

    using ProxyChoice = std::function<juce::String (const juce::String&, const std::function<bool()>&)>;

    ProxyChoice& testProxyChoice()
    {
        static ProxyChoice choice;
        return choice;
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

// HOME first, as launchd and the shell set it: on a Mac the framework asks
// the user database instead, where a run given a home of its own (the tests
// and their sandbox) would still reach the user's real one.
juce::File homeFolder()
{
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    return juce::File::isAbsolutePath (home) ? juce::File (home)
                                             : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File libraryFolder()
{
    return homeFolder().getChildFile ("Library");
}

juce::File userApplicationsFolder()
{
    return homeFolder().getChildFile ("Applications");
}

// Fixed, and named after neither the executable nor the system's Caches:
// the window and the command-line program must share one work folder, to see
// each other's locks and interrupted installs and to share one download
// cache, and a cache cleaner must never empty the folder that may hold the
// only previous copy of a bundle.
juce::File temporaryFolder()
{
    return libraryFolder().getChildFile ("Application Support/Quenlor/Quenlor Plugins/Work");
}

juce::File systemApplicationsFolder()
{
    const auto& replaced = systemApplicationsOverride();
    return replaced == juce::File() ? juce::File ("/Applications") : replaced;
}

void refreshAudioUnitRegistry()
{
    if (auto& replaced = testAudioUnitRegistryRefresh())
        return replaced();

    detail::refreshSystemAudioUnitRegistry();
}

juce::String proxyFor (const juce::String& url, const std::function<bool()>& stopRequested)
{
    if (auto& replaced = testProxyChoice())
        return replaced (url, stopRequested);

    return detail::systemProxyFor (url, stopRequested);
}

void useSystemApplicationsFolderForTesting (const juce::File& folder)
{
    systemApplicationsOverride() = folder;
}

void useOpenerForTesting (std::function<bool (const juce::String&)> opener)
{
    detail::testOpener() = std::move (opener);
}

void useAudioUnitRegistryRefreshForTesting (std::function<void()> refresh)
{
    testAudioUnitRegistryRefresh() = std::move (refresh);
}

void useProxyChoiceForTesting (ProxyChoice choice)
{
    testProxyChoice() = std::move (choice);
}
}
