#include "platform/Platform.h"
#include "platform/PlatformDetail.h"

#import <Foundation/Foundation.h>
#include <libproc.h>
#include <sys/resource.h>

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

// Logical writes count what went to the file cache too, at once, where the
// disk counters wait for the data to reach the disk.
juce::int64 bytesWrittenBy (int processId)
{
    rusage_info_v4 usage {};

    if (proc_pid_rusage (processId, RUSAGE_INFO_V4, reinterpret_cast<rusage_info_t*> (&usage)) != 0)
        return -1;

    return static_cast<juce::int64> (usage.ri_logical_writes);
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
