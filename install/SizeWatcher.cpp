#include "install/SizeWatcher.h"
#include "platform/Platform.h"

namespace
{
    constexpr int lookIntervalMs = 100;
}

SizeWatcher::SizeWatcher (juce::File watchedFolder, int unpackerProcessId, juce::int64 sizeLimit, std::function<void()> onPassed)
    : juce::Thread ("Unpack size watcher"),
      folder (std::move (watchedFolder)),
      processId (unpackerProcessId),
      limit (sizeLimit),
      action (std::move (onPassed))
{
    startThread();
}

SizeWatcher::~SizeWatcher()
{
    stopThread (-1);
}

bool SizeWatcher::passedNow()
{
    if (sizeOf (folder) > limit)
        limitPassed.store (true);

    return passed();
}

// Links count for nothing: their targets are counted where they lie, and a
// link to a file would otherwise count that file twice.
juce::int64 SizeWatcher::sizeOf (const juce::File& folder)
{
    juce::int64 total = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
        if (! entry.getFile().isSymbolicLink())
            total += entry.getFileSize();

    return total;
}

// What a process has written is never less than what its files hold.
juce::int64 SizeWatcher::written() const
{
    const auto count = processId > 0 ? Platform::bytesWrittenBy (processId) : -1;
    return count >= 0 ? count : sizeOf (folder);
}

void SizeWatcher::run()
{
    while (! threadShouldExit())
    {
        if (written() > limit)
            limitPassed.store (true);

        if (passed())
        {
            action();
            return;
        }

        wait (lookIntervalMs);
    }
}
