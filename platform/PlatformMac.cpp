#include "platform/Platform.h"
#include "platform/PlatformDetail.h"

// The macOS branch. The framework's own calls are the system's here: its
// Trash is NSFileManager's trashItemAtURL, and opening a file or an address
// goes to NSWorkspace.

// The process counters are the system's own; where this file is only
// compiled, not run, they are missing.
#if __has_include(<libproc.h>)
 #include <libproc.h>
 #include <sys/resource.h>
 #define QUENLOR_HAS_PROCESS_COUNTERS 1
#endif

#if __has_include(<SystemConfiguration/SystemConfiguration.h>)
 #include "platform/SystemProxySettings.h"
 #include <SystemConfiguration/SystemConfiguration.h>
 #define QUENLOR_HAS_SYSTEM_CONFIGURATION 1
#endif

#if QUENLOR_HAS_SYSTEM_CONFIGURATION
namespace
{
    int numberIn (CFDictionaryRef dictionary, CFStringRef key)
    {
        int value = 0;
        const auto number = static_cast<CFNumberRef> (CFDictionaryGetValue (dictionary, key));

        if (number != nullptr && CFGetTypeID (number) == CFNumberGetTypeID())
            CFNumberGetValue (number, kCFNumberIntType, &value);

        return value;
    }

    juce::String textIn (CFDictionaryRef dictionary, CFStringRef key)
    {
        const auto text = static_cast<CFStringRef> (CFDictionaryGetValue (dictionary, key));
        return text != nullptr && CFGetTypeID (text) == CFStringGetTypeID() ? juce::String::fromCFString (text)
                                                                             : juce::String();
    }

    juce::StringArray textsIn (CFDictionaryRef dictionary, CFStringRef key)
    {
        juce::StringArray texts;
        const auto array = static_cast<CFArrayRef> (CFDictionaryGetValue (dictionary, key));

        if (array == nullptr || CFGetTypeID (array) != CFArrayGetTypeID())
            return texts;

        for (CFIndex i = 0; i < CFArrayGetCount (array); ++i)
        {
            const auto text = static_cast<CFStringRef> (CFArrayGetValueAtIndex (array, i));

            if (text != nullptr && CFGetTypeID (text) == CFStringGetTypeID())
                texts.add (juce::String::fromCFString (text));
        }

        return texts;
    }

    SystemProxySettings::Proxy proxyIn (CFDictionaryRef dictionary, CFStringRef enable, CFStringRef host, CFStringRef port)
    {
        return { numberIn (dictionary, enable) != 0, textIn (dictionary, host), numberIn (dictionary, port) };
    }
}
#endif

namespace Platform
{
juce::File libraryFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File temporaryFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

bool moveToTrash (const juce::File& item)
{
    // The framework reports success for an item that isn't there, which
    // has not gone to the Trash.
    return item.exists() && item.moveToTrash();
}

juce::StringArray unpackCommand (const juce::File& archive, const juce::File& destination)
{
    return { "/usr/bin/ditto", "-x", "-k", archive.getFullPathName(), destination.getFullPathName() };
}

// Logical writes count what went to the file cache too, at once, where the
// disk counters wait for the data to reach the disk.
juce::int64 bytesWrittenBy (int processId)
{
   #if QUENLOR_HAS_PROCESS_COUNTERS
    rusage_info_v4 usage {};

    if (proc_pid_rusage (processId, RUSAGE_INFO_V4, reinterpret_cast<rusage_info_t*> (&usage)) == 0)
        return static_cast<juce::int64> (usage.ri_logical_writes);
   #else
    juce::ignoreUnused (processId);
   #endif

    return -1;
}

// The settings are read for each download, so that a change in them counts
// from the next one. An automatic configuration (a PAC file) is not read:
// such a download goes directly.
juce::String proxyFor (const juce::String& url)
{
   #if QUENLOR_HAS_SYSTEM_CONFIGURATION
    const auto proxies = SCDynamicStoreCopyProxies (nullptr);

    if (proxies == nullptr)
        return {};

    SystemProxySettings settings;
    settings.http = proxyIn (proxies, kSCPropNetProxiesHTTPEnable, kSCPropNetProxiesHTTPProxy, kSCPropNetProxiesHTTPPort);
    settings.https = proxyIn (proxies, kSCPropNetProxiesHTTPSEnable, kSCPropNetProxiesHTTPSProxy, kSCPropNetProxiesHTTPSPort);
    settings.exceptions = textsIn (proxies, kSCPropNetProxiesExceptionsList);
    settings.excludeSimpleHostnames = numberIn (proxies, kSCPropNetProxiesExcludeSimpleHostnames) != 0;
    CFRelease (proxies);

    return settings.addressFor (url);
   #else
    juce::ignoreUnused (url);
    return {};
   #endif
}

bool openBundle (const juce::File& bundle)
{
    if (auto& replaced = detail::testOpener())
        return replaced (bundle.getFullPathName());

    return bundle.startAsProcess();
}

bool openInBrowser (const juce::String& address)
{
    if (auto& replaced = detail::testOpener())
        return replaced (address);

    return juce::URL (address).launchInDefaultBrowser();
}
}
