#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Reads a bundle's Contents/Info.plist, in its XML or its binary form. A
    missing or malformed file, or a root without a "dict", gives nothing. */
namespace PropertyList
{
    /** Calls visit with every "key" element of the top-level dict whose text is
        exactly keyName, and with the element that follows it (null at the end).
        visit returns true to stop the walk, or false to carry on from the
        element that followed. Returns false if the dict could not be read. */
    bool walkKey (const juce::File& bundle, const juce::String& keyName,
                  const std::function<bool (const juce::XmlElement* following)>& visit);

    /** The same walk over the XML form of a property list already in memory. */
    bool walkKey (const juce::String& propertyListText, const juce::String& keyName,
                  const std::function<bool (const juce::XmlElement* following)>& visit);
}
