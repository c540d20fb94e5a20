#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <optional>

/** A child process whose output (standard output and error together) is read
    to its end, and whose outcome tells a clean exit from a death by signal.
    The framework's ChildProcess cannot tell those apart once the process has
    ended: a crashed or killed unpacker would read as a success. */
class Subprocess final
{
public:
    Subprocess() = default;

    /** Kills the process if it is still running, and waits for it. */
    ~Subprocess();

    /** Starts the command, whose first item is found on the PATH. It reads
        from /dev/null and inherits no descriptor of ours but the pipe that
        becomes its output. */
    bool start (const juce::StringArray& command);

    /** Reads everything the process writes, until it closes its output,
        keeping the beginning of it, up to the size given. */
    juce::String readAllOutput (size_t mostBytesKept = 65536);

    /** Ends the process at once. Safe to call from another thread while
        this one reads or waits, and after the process has ended. */
    void kill();

    /** Waits for the process to end; true when it exited with status 0. */
    bool waitForCleanExit();

    /** How the process ended, as in "was stopped by signal 9" or "ended
        with code 2". Valid after waitForCleanExit. */
    juce::String howItEnded() const;

private:
    void reap();

    std::mutex lock;
    pid_t pid = 0;
    bool reaped = false;
    std::optional<int> status;
    int output = -1;

    JUCE_DECLARE_NON_COPYABLE (Subprocess)
};
