#include "platform/Platform.h"
#include "platform/PlatformDetail.h"

#import <Foundation/Foundation.h>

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
    @autoreleasepool
    {
        auto* url = [NSURL fileURLWithPath: juce::juceStringToNS (item.getFullPathName())];
        return [[NSFileManager defaultManager] trashItemAtURL: url resultingItemURL: nil error: nil];
    }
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
