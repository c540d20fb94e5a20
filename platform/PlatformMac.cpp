#include "platform/Platform.h"
#include "platform/PlatformDetail.h"

// The macOS branch. The framework's own calls are the system's here: its
// Trash is NSFileManager's trashItemAtURL, and opening a file or an address
// goes to NSWorkspace.

// The process counters are the system's own; where this file is only
// compiled, not run, they are missing.
#if __has_include(<libproc.h>)
 #include <libproc.h>
 #include <sys/resource.h>
 #define QUENLOR_HAS_PROCESS_COUNTERS 1
#endif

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

// Logical writes count what went to the file cache too, at once, where the
// disk counters wait for the data to reach the disk.
juce::int64 bytesWrittenBy (int processId)
{
   #if QUENLOR_HAS_PROCESS_COUNTERS
    rusage_info_v4 usage {};

    if (proc_pid_rusage (processId, RUSAGE_INFO_V4, reinterpret_cast<rusage_info_t*> (&usage)) == 0)
        return static_cast<juce::int64> (usage.ri_logical_writes);
   #else
    juce::ignoreUnused (processId);
   #endif

    return -1;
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
