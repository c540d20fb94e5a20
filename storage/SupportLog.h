#pragma once

#include <juce_core/juce_core.h>

/** A plain-text record of what the manager did for the user, one line per
    outcome (install, update, repair, uninstall, login, logout), for support to read.

    Every entry is appended with one write to a file opened for appending, so
    that the window and the command-line program can log at the same time
    without tearing each other's lines. When the file passes its bound, its
    older half is dropped under a lock that every writer respects, so that no
    entry written meanwhile is lost.

    Only the manager's own outcome texts go in: never a session token, a
    login's secret or a password. Writing is best effort; a log that cannot
    be written changes nothing else. */
class SupportLog final
{
public:
    struct Entry
    {
        juce::String action;            // "install", "update", "repair", "uninstall", "login" or "logout"
        juce::String productId;
        juce::String fromVersion;       // the version before, where there was one
        juce::String toVersion;         // the version after, where there is one
        juce::int64 bytes = -1;         // bytes the download held at its end; -1 without a download
        double seconds = -1.0;          // how long it took; -1 when not timed
        bool ok = false;
        juce::String message;           // exactly as the user was shown it
    };

    static constexpr juce::int64 defaultBound = 1024 * 1024;

    /** How long a writer waits for the lock before it gives up its entry: an
        outcome is never held up for long by a log that another program holds. */
    static constexpr juce::uint32 defaultLockPatienceMs = 3000;

    explicit SupportLog (juce::File logFile, juce::int64 sizeBound = defaultBound,
                         juce::uint32 lockPatienceMs = defaultLockPatienceMs);

    /** ~/Library/Logs/Quenlor Plugins */
    static juce::File folder();

    /** The user's log: "support.log" in folder(). */
    static SupportLog forThisUser();

    /** Appends to the user's log; failures are ignored. */
    static void record (const Entry& entry);

    /** Appends one line, creating the folder (user-only) and the file
        (mode 0600) when missing. False when the entry could not be written. */
    bool append (const Entry& entry) const;

    /** The newest entries, oldest first, at most `count` of them. */
    juce::StringArray lastEntries (int count) const;

    /** The line an entry becomes, without its line end. */
    static juce::String lineFor (const Entry& entry, juce::Time when);

    const juce::File& getFile() const noexcept   { return file; }

private:
    juce::File lockFile() const;
    bool write (const juce::String& line, juce::int64& sizeAfter) const;
    void dropOlderHalf() const;

    juce::File file;
    juce::int64 bound;
    juce::uint32 lockPatienceMs;
};
