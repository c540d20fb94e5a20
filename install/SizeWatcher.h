#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

/** While it lives, watches how much a folder holds and runs an action once
    when that passes a limit. The unpacker trusts the sizes an archive
    declares no more than we do: an archive can claim a few bytes and
    inflate to gigabytes, so the unpack is stopped as soon as it writes more
    than the archive declared. */
class SizeWatcher final : private juce::Thread
{
public:
    SizeWatcher (juce::File folder, juce::int64 limit, std::function<void()> onPassed);
    ~SizeWatcher() override;

    /** True once the folder has been seen holding more than the limit. */
    bool passed() const          { return limitPassed.load(); }

    /** Looks once more, now: the last writes may have come after the last look. */
    bool passedNow();

    /** The bytes of the files below a folder. */
    static juce::int64 sizeOf (const juce::File& folder);

private:
    void run() override;

    const juce::File folder;
    const juce::int64 limit;
    const std::function<void()> action;
    std::atomic<bool> limitPassed { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SizeWatcher)
};
