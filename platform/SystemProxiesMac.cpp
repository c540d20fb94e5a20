#include "platform/PlatformDetail.h"
#include "platform/SystemProxySettings.h"

#include <CFNetwork/CFNetwork.h>
#include <CoreFoundation/CoreFoundation.h>

#include <algorithm>
#include <vector>

// The system's own choice of proxy, asked through CFNetwork's C interface:
// the manual settings, SOCKS, an automatic configuration file (PAC, whether
// named in the settings or found by WPAD) and the exceptions, as the
// framework's own requests and the browsers see them.
namespace Platform
{
namespace
{
    // Releases a Core Foundation object that this code was given by a Copy
    // or Create call.
    template <typename Reference>
    struct Owned final
    {
        explicit Owned (Reference r) : reference (r) {}
        ~Owned() { if (reference != nullptr) CFRelease (reference); }

        Reference reference;

        JUCE_DECLARE_NON_COPYABLE (Owned)
    };

    const void* valueIn (CFDictionaryRef dictionary, CFStringRef key, CFTypeID type)
    {
        const auto value = CFDictionaryGetValue (dictionary, key);
        return value != nullptr && CFGetTypeID (value) == type ? value : nullptr;
    }

    juce::String textOf (CFStringRef text)
    {
        if (text == nullptr)
            return {};

        const auto size = CFStringGetMaximumSizeForEncoding (CFStringGetLength (text), kCFStringEncodingUTF8) + 1;
        std::vector<char> buffer (static_cast<size_t> (size));

        return CFStringGetCString (text, buffer.data(), size, kCFStringEncodingUTF8) ? juce::String::fromUTF8 (buffer.data())
                                                                                    : juce::String();
    }

    juce::String textIn (CFDictionaryRef dictionary, CFStringRef key)
    {
        return textOf (static_cast<CFStringRef> (valueIn (dictionary, key, CFStringGetTypeID())));
    }

    int numberIn (CFDictionaryRef dictionary, CFStringRef key)
    {
        int value = 0;

        if (const auto number = static_cast<CFNumberRef> (valueIn (dictionary, key, CFNumberGetTypeID())))
            CFNumberGetValue (number, kCFNumberIntType, &value);

        return value;
    }

    juce::StringArray textsIn (CFDictionaryRef dictionary, CFStringRef key)
    {
        juce::StringArray texts;

        if (const auto array = static_cast<CFArrayRef> (valueIn (dictionary, key, CFArrayGetTypeID())))
            for (CFIndex i = 0; i < CFArrayGetCount (array); ++i)
                if (const auto text = static_cast<CFStringRef> (CFArrayGetValueAtIndex (array, i));
                    text != nullptr && CFGetTypeID (text) == CFStringGetTypeID())
                    texts.add (textOf (text));

        return texts;
    }

    bool isAutoConfiguration (CFDictionaryRef proxy)
    {
        const auto type = static_cast<CFStringRef> (valueIn (proxy, kCFProxyTypeKey, CFStringGetTypeID()));
        return type != nullptr && (CFEqual (type, kCFProxyTypeAutoConfigurationURL)
                                   || CFEqual (type, kCFProxyTypeAutoConfigurationJavaScript));
    }

    SystemProxySettings::Proxy proxyFrom (CFDictionaryRef proxy)
    {
        using Kind = SystemProxySettings::Kind;
        const auto type = static_cast<CFStringRef> (valueIn (proxy, kCFProxyTypeKey, CFStringGetTypeID()));
        const auto is = [type] (CFStringRef kind) { return type != nullptr && CFEqual (type, kind); };

        const auto kind = is (kCFProxyTypeNone)  ? Kind::direct
                        : is (kCFProxyTypeHTTP)  ? Kind::http
                        : is (kCFProxyTypeHTTPS) ? Kind::https
                        : is (kCFProxyTypeSOCKS) ? Kind::socks
                                                 : Kind::other;

        return { kind, textIn (proxy, kCFProxyHostNameKey), numberIn (proxy, kCFProxyPortNumberKey) };
    }

    //==============================================================================
    struct ConfigurationAnswer
    {
        CFArrayRef proxies = nullptr;
        bool answered = false;
    };

    void takeConfigurationAnswer (void* client, CFArrayRef proxies, CFErrorRef error)
    {
        auto& answer = *static_cast<ConfigurationAnswer*> (client);

        if (error == nullptr && proxies != nullptr)
            answer.proxies = static_cast<CFArrayRef> (CFRetain (proxies));

        answer.answered = true;
        CFRunLoopStop (CFRunLoopGetCurrent());
    }

    // A configuration file that cannot be fetched or run in time leaves the
    // request to go directly, as the system's own requests then do.
    constexpr CFTimeInterval configurationSeconds = 15.0;

    // How often a configuration that is still running looks whether the
    // job it works for was cancelled.
    constexpr CFTimeInterval stopCheckSeconds = 0.1;

    // The configuration runs on this thread's run loop, in a mode of its
    // own, so that nothing else on the loop runs meanwhile. Null when it
    // gave no answer, or was stopped.
    CFArrayRef runConfiguration (CFDictionaryRef proxy, CFURLRef target, const std::function<bool()>& stopRequested)
    {
        ConfigurationAnswer answer;
        CFStreamClientContext context { 0, &answer, nullptr, nullptr, nullptr };
        CFRunLoopSourceRef source = nullptr;

        if (const auto script = static_cast<CFStringRef> (valueIn (proxy, kCFProxyAutoConfigurationJavaScriptKey, CFStringGetTypeID())))
            source = CFNetworkExecuteProxyAutoConfigurationScript (script, target, takeConfigurationAnswer, &context);
        else if (const auto file = static_cast<CFURLRef> (valueIn (proxy, kCFProxyAutoConfigurationURLKey, CFURLGetTypeID())))
            source = CFNetworkExecuteProxyAutoConfigurationURL (file, target, takeConfigurationAnswer, &context);

        if (source == nullptr)
            return nullptr;

        const auto mode = CFSTR ("com.quenlor.plugins.proxy-configuration");
        const auto deadline = CFAbsoluteTimeGetCurrent() + configurationSeconds;
        CFRunLoopAddSource (CFRunLoopGetCurrent(), source, mode);

        while (! answer.answered && ! stopRequested() && CFAbsoluteTimeGetCurrent() < deadline)
            CFRunLoopRunInMode (mode, std::min (stopCheckSeconds, deadline - CFAbsoluteTimeGetCurrent()), false);

        // Invalidated, so that a late answer can never reach the finished frame.
        CFRunLoopSourceInvalidate (source);
        CFRunLoopRemoveSource (CFRunLoopGetCurrent(), source, mode);
        CFRelease (source);
        return answer.proxies;
    }

    void addProxies (CFArrayRef list, CFURLRef target, bool mayConfigure, const std::function<bool()>& stopRequested,
                     std::vector<SystemProxySettings::Proxy>& proxies)
    {
        for (CFIndex i = 0; i < CFArrayGetCount (list); ++i)
        {
            const auto proxy = static_cast<CFDictionaryRef> (CFArrayGetValueAtIndex (list, i));

            if (proxy == nullptr || CFGetTypeID (proxy) != CFDictionaryGetTypeID())
                continue;

            // A configuration's own answer never names another configuration.
            if (! isAutoConfiguration (proxy))
                proxies.push_back (proxyFrom (proxy));
            else if (const Owned<CFArrayRef> answer { mayConfigure ? runConfiguration (proxy, target, stopRequested) : nullptr };
                     answer.reference != nullptr)
                addProxies (answer.reference, target, false, stopRequested, proxies);
        }
    }
}

// Asked anew for each download, so that a change in the settings counts from
// the next one.
juce::String detail::systemProxyFor (const juce::String& url, const std::function<bool()>& stopRequested)
{
    const Owned<CFStringRef> text { CFStringCreateWithCString (nullptr, url.toRawUTF8(), kCFStringEncodingUTF8) };
    const Owned<CFURLRef> target { text.reference != nullptr ? CFURLCreateWithString (nullptr, text.reference, nullptr) : nullptr };
    const Owned<CFDictionaryRef> settings { CFNetworkCopySystemProxySettings() };

    if (target.reference == nullptr || settings.reference == nullptr)
        return {};

    SystemProxySettings choice;
    choice.exceptions = textsIn (settings.reference, kCFNetworkProxiesExceptionsList);
    choice.excludeSimpleHostnames = numberIn (settings.reference, kCFNetworkProxiesExcludeSimpleHostnames) != 0;

    if (const Owned<CFArrayRef> listed { CFNetworkCopyProxiesForURL (target.reference, settings.reference) }; listed.reference != nullptr)
        addProxies (listed.reference, target.reference, true, stopRequested, choice.proxies);

    return stopRequested() ? juce::String() : choice.addressFor (url);
}
}
