#include "platform/Platform.h"
#include "platform/PlatformDetail.h"

#include <fcntl.h>
#include <libproc.h>
#include <sys/resource.h>
#include <unistd.h>

// The macOS branch. The framework's own calls are the system's here: its
// Trash is NSFileManager's trashItemAtURL, and opening a file or an address
// goes to NSWorkspace.

namespace Platform
{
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
    rusage_info_v4 usage {};

    if (proc_pid_rusage (processId, RUSAGE_INFO_V4, reinterpret_cast<rusage_info_t*> (&usage)) == 0)
        return static_cast<juce::int64> (usage.ri_logical_writes);

    return -1;
}

// Here fsync only hands the data to the drive, whose cache may still lose
// it; F_FULLFSYNC asks the drive to write its cache out. Some file systems
// (network volumes, some external disks) refuse it, and there fsync is the
// most that can be had.
bool flushToDrive (int descriptor)
{
    return ::fcntl (descriptor, F_FULLFSYNC) == 0 || ::fsync (descriptor) == 0;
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
