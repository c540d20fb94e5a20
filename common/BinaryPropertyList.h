#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Reads the binary form of a property list ("bplist00"), which the system's
    own tools and many build tools write, into the element tree that the XML
    form of the same list parses to, so that a reader of either form gets the
    same answers. Each value becomes the element the XML form gives it, with
    the text that form holds: a number as Python's plistlib writes it, a date
    to the second in UTC, data in base64. */
namespace BinaryPropertyList
{
    /** True when the bytes begin as a binary property list does. */
    bool isBinary (const void* data, size_t size);

    /** The "plist" element holding the list's top value, or null when the
        bytes are no well-formed binary property list, hold a value that the
        XML form cannot (a set, a key that is not a string, an archiver's
        reference), or unfold into more than a bundle's list ever holds. */
    std::unique_ptr<juce::XmlElement> toXml (const void* data, size_t size);
}
