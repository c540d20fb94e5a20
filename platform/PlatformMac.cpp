#include "platform/Platform.h"
#include "platform/PlatformDetail.h"

// The macOS branch. The framework's own calls are the system's here: its
// Trash is NSFileManager's trashItemAtURL, and opening a file or an address
// goes to NSWorkspace.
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
