#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

/** While it lives, watches how much an unpacker has written into a folder
    and runs an action once when that passes a limit. The unpacker trusts the
    sizes an archive declares no more than we do: an archive can claim a few
    bytes and inflate to gigabytes, so the unpack is stopped as soon as it
    writes more than the archive declared.

    Ten times a second it asks the system how much the unpacker has written,
    one cheap call however many files it has made; only where the system
    cannot tell does it add up the folder's files instead. */
class SizeWatcher final : private juce::Thread
{
public:
    SizeWatcher (juce::File folder, int unpackerProcessId, juce::int64 limit, std::function<void()> onPassed);
    ~SizeWatcher() override;

    /** True once the folder has been seen holding more than the limit. */
    bool passed() const          { return limitPassed.load(); }

    /** Adds up the folder once more, now: the last writes may have come after
        the last look. */
    bool passedNow();

    /** The bytes of the files below a folder. */
    static juce::int64 sizeOf (const juce::File& folder);

private:
    void run() override;
    juce::int64 written() const;

    const juce::File folder;
    const int processId;
    const juce::int64 limit;
    const std::function<void()> action;
    std::atomic<bool> limitPassed { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SizeWatcher)
};
