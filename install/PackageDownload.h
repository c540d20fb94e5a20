#pragma once

#include "server/ServerAnswer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

/** Fetches one package into a file and proves that the file matches the
    package's fingerprint.

    The bytes go from the network straight into the file, in large pieces,
    and the fingerprint follows them on a thread of its own. The package's size bounds everything: the download ends
    when the file holds that many bytes, and the fingerprint decides. When the
    connection drops, the stream ends short or the server is briefly unwell,
    the download asks for the rest with a range request and goes on only from
    an answer that starts where the file ends. A server that sends the whole
    package again is checked against the bytes already kept before they are
    let go. A file that already holds bytes from an earlier job is
    continued, its bytes hashed while the rest arrives; if the result does not match, those
    bytes were not the package's, and it is downloaded once more from
    nothing. */
class PackageDownload final
{
public:
    /** How hard a download is tried again. Every try counts towards
        `mostTries`; tries in a row that bring no progress towards `attempts`,
        with growing pauses between them. A try brings progress when at least
        `progressBytes` arrive, so a line that trickles counts as stalled;
        `giveUpAfterMs` without progress ends the download, even in the middle
        of a try, and `stallMs` without a byte ends a try. Across tries, less
        than `leastShareInWindow` of the package (and never less than
        `progressBytes`) in `progressWindowMs` ends the download too, so that
        a line that drips just enough to keep every try alive still ends. A
        server that asks for a pause before the next try (Retry-After) gets
        it, up to `longestPauseMs`. */
    struct Retries
    {
        int attempts = 4;
        int firstPauseMs = 500;
        int giveUpAfterMs = 60000;
        int stallMs = 30000;
        int longestPauseMs = 30000;
        int mostTries = 100;
        juce::int64 progressBytes = 16 * 1024;
        int progressWindowMs = 5 * 60 * 1000;
        double leastShareInWindow = 0.01;
    };

    PackageDownload (juce::String url, juce::String sha256, juce::int64 size);
    PackageDownload (juce::String url, juce::String sha256, juce::int64 size, Retries retries);
    ~PackageDownload();

    /** Called on the downloading thread whenever bytes have arrived, and
        about twice a second while none do, with the bytes the file holds and
        the package's size (-1 while unknown). */
    std::function<void (juce::int64 received, juce::int64 total)> onProgress;

    /** Called on the downloading thread just before the file is cut to
        `length` bytes, to be written again past them: what reads the file as
        it grows learns that the bytes it read beyond are gone. */
    std::function<void (juce::int64 length)> onCut;

    /** Downloads into an open file, going on from what it holds. On success
        the file holds exactly the package; a failure carries the message to
        show, and the file keeps what was received, unless it failed the
        fingerprint: then it is emptied. */
    juce::Result saveTo (int fileDescriptor);

    /** Ends a running download at once with "Cancelled.". Safe to call from
        any thread, and before or after saveTo. */
    void stop();

    /** The host that answered the last request, and its status, for a
        failure's details. Read it on the thread that called saveTo. */
    const ServerAnswer& lastAnswer() const noexcept { return answer; }

private:
    class Transfer;
    struct State;

    juce::Result fetchAndCheck (int fd);
    juce::Result download (int fd);
    void keepWhatTheFileHolds (int fd);
    int pauseBefore (int triesWithoutProgress, int askedByServerMs) const;
    bool pause (int milliseconds);
    void startAgain (int fd);
    void keepOnly (int fd, juce::int64 length);
    bool sizeIsReached() const;
    void noteBytes (juce::int64 count);
    bool movesTooSlowly();
    void tick();

    const juce::String url, sha256;
    const juce::int64 size;
    const Retries retries;

    // Chosen when the download starts, on its own thread: choosing may run
    // the network's configuration file.
    juce::String proxy;

    std::unique_ptr<State> state;
    ServerAnswer answer;
    std::atomic<bool> stopped { false };
    juce::WaitableEvent wakeUp { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackageDownload)
};
