#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

/** Fetches one package into a file and proves that the file matches the
    package's fingerprint.

    The bytes go from the network straight into the file and the fingerprint,
    in large pieces. When the connection drops or the stream ends short, the
    download asks for the rest with a range request, a few times with growing
    pauses, and goes on only from a server that answers with exactly the
    missing part; a server that sends the whole package again is read from
    the start. A file that already holds bytes from an earlier job is read
    back into the fingerprint and continued; if the result does not match,
    those bytes were not the package's, and it is downloaded once more from
    nothing. */
class PackageDownload final
{
public:
    /** How hard a dropped download is tried again. The count, the growing
        pauses and the time limit apply to tries in a row that bring no new
        bytes; after a try that brought some, the next follows at once. */
    struct Retries
    {
        int attempts = 4;
        int firstPauseMs = 500;
        int giveUpAfterMs = 60000;
    };

    PackageDownload (juce::String url, juce::String sha256, juce::int64 size);
    PackageDownload (juce::String url, juce::String sha256, juce::int64 size, Retries retries);
    ~PackageDownload();

    /** Called on the downloading thread whenever bytes have arrived, with the
        bytes the file holds and the package's size (-1 while unknown). */
    std::function<void (juce::int64 received, juce::int64 total)> onProgress;

    /** Downloads into an open file, going on from what it holds. On success
        the file holds exactly the package; a failure carries the message to
        show, and the file keeps what was received, unless it failed the
        fingerprint: then it is emptied. */
    juce::Result saveTo (int fileDescriptor);

    /** Ends a running download at once with "Cancelled.". Safe to call from
        any thread, and before or after saveTo. */
    void stop();

private:
    class Transfer;

    juce::Result download (int fd);
    juce::Result readBack (int fd);
    bool pauseBeforeTry (int triesWithoutProgress);
    void startAgain (int fd);

    const juce::String url, sha256;
    const juce::int64 size;
    const Retries retries;
    const juce::String proxy;

    struct State;
    std::unique_ptr<State> state;
    std::atomic<bool> stopped { false };
    juce::WaitableEvent wakeUp { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackageDownload)
};
