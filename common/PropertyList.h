#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Reads the XML form of a bundle's Contents/Info.plist. A missing file, a
    binary property list or a root without a "dict" gives nothing. */
namespace PropertyList
{
    /** Calls visit with every "key" element of the top-level dict whose text is
        exactly keyName, and with the element that follows it (null at the end).
        visit returns true to stop the walk, or false to carry on from the
        element that followed. Returns false if the dict could not be read. */
    bool walkKey (const juce::File& bundle, const juce::String& keyName,
                  const std::function<bool (const juce::XmlElement* following)>& visit);

    /** The same walk over a property list already in memory. */
    bool walkKey (const juce::String& propertyListText, const juce::String& keyName,
                  const std::function<bool (const juce::XmlElement* following)>& visit);
}
