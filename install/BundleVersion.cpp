#include "install/BundleVersion.h"
#include "common/PropertyList.h"

juce::String readBundleVersion (const juce::File& bundle)
{
    juce::String version ("?");

    PropertyList::walkKey (bundle, "CFBundleShortVersionString", [&] (const juce::XmlElement* following)
    {
        // The first such key decides, whatever element follows it.
        if (following != nullptr)
            version = following->getAllSubText().trim();

        return true;
    });

    return version;
}
