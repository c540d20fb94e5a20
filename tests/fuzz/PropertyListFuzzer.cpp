// Feeds arbitrary text to the property-list reader, both as text in memory
// and as a bundle's Contents/Info.plist read through readBundleVersion.
#include "common/PropertyList.h"
#include "common/Utf8Text.h"
#include "fuzz/FuzzTarget.h"
#include "install/BundleVersion.h"

#include <cstdlib>

namespace
{
    juce::File bundle()
    {
        static const juce::File folder = juce::File::createTempFile ("plist-fuzz.component");
        return folder;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    bundle().getChildFile ("Contents").createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    bundle().getChildFile ("Contents/Info.plist").replaceWithData (data, size);

    // Whatever the file holds, the version is a trimmed text, "?" when unreadable.
    const auto version = readBundleVersion (bundle());

    if (version != version.trim())
        std::abort();

    juce::String text;

    if (! textFromUtf8 (data, size, text))
        return 0;

    int visits = 0;
    PropertyList::walkKey (text, "CFBundleShortVersionString", [&] (const juce::XmlElement* following)
    {
        if (following != nullptr)
            following->getAllSubText();

        return ++visits > 1;
    });

    return 0;
}
