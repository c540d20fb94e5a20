#include "install/PackageDownload.h"
#include "install/Sha256.h"
#include "platform/Platform.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace
{
    constexpr long connectionTimeoutMs = 10000;
    constexpr long pieceBytes = 1 << 20;
    constexpr size_t readBackBytes = 1 << 20;
    constexpr int pollLimitMs = 1000;

    // A connection that brings nothing for this long counts as dropped.
    constexpr long stallSeconds = 30;

    const juce::String cancelled { "Cancelled." };

    juce::Result fail (const juce::String& message)
    {
        return juce::Result::fail (message);
    }

    // A full disk can also show as a write that writes nothing, without an
    // error, or as a file that may grow no larger.
    juce::Result savingFailed (bool wroteNothing)
    {
        const auto full = wroteNothing || errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
        return fail ("Couldn't save the download: " + (full ? juce::String ("there is no room left on the disk.")
                                                            : juce::String (std::strerror (errno))));
    }

    void startCurl()
    {
        static const auto started = curl_global_init (CURL_GLOBAL_DEFAULT);
        juce::ignoreUnused (started);
    }

    /** The first byte of a "bytes first-last/total" range, or -1. */
    juce::int64 rangeStart (const juce::String& contentRange)
    {
        const auto range = contentRange.trim();

        if (! range.startsWithIgnoreCase ("bytes ") || ! range.containsChar ('-'))
            return -1;

        const auto first = range.substring (6).upToFirstOccurrenceOf ("-", false, false).trim();
        return first.isNotEmpty() && first.containsOnly ("0123456789") ? first.getLargeIntValue() : -1;
    }

    /** The total of a "bytes first-last/total" range, or -1 when not given. */
    juce::int64 rangeTotal (const juce::String& contentRange)
    {
        const auto total = contentRange.fromLastOccurrenceOf ("/", false, false).trim();
        return total.isNotEmpty() && total.containsOnly ("0123456789") ? total.getLargeIntValue() : -1;
    }

    /** Writes everything, or returns the failure. */
    juce::Result writeAll (int fd, const char* data, size_t count, juce::int64 offset)
    {
        while (count > 0)
        {
            const auto written = ::pwrite (fd, data, count, static_cast<off_t> (offset));

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return savingFailed (written == 0);

            data += written;
            count -= static_cast<size_t> (written);
            offset += written;
        }

        return juce::Result::ok();
    }
}

//==============================================================================
struct PackageDownload::State
{
    State() : multi ((startCurl(), curl_multi_init())) {}
    ~State() { curl_multi_cleanup (multi); }

    CURLM* const multi;
    std::optional<Sha256> fingerprint { std::in_place };
    juce::int64 received = 0;
    juce::int64 total = -1;
};

//==============================================================================
/** One request of the download, for everything from the first byte that the
    file does not hold yet. */
class PackageDownload::Transfer final
{
public:
    enum class Ending { complete, dropped, unreachable, keptBytesPastTheEnd, failed, stopped };

    Transfer (PackageDownload& owner, int fileDescriptor)
        : download (owner), state (*owner.state), fd (fileDescriptor), from (state.received)
    {
        curl_easy_setopt (easy, CURLOPT_URL, download.url.toRawUTF8());
        curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt (easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, connectionTimeoutMs);
        curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, stallSeconds);
        curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt (easy, CURLOPT_BUFFERSIZE, pieceBytes);
        curl_easy_setopt (easy, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt (easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt (easy, CURLOPT_WRITEDATA, this);

        // libcurl reads no system proxy settings but the environment's.
        if (download.proxy.isNotEmpty())
            curl_easy_setopt (easy, CURLOPT_PROXY, download.proxy.toRawUTF8());

        if (from > 0)
            curl_easy_setopt (easy, CURLOPT_RANGE, (juce::String (from) + "-").toRawUTF8());
    }

    ~Transfer()
    {
        curl_multi_remove_handle (state.multi, easy);
        curl_easy_cleanup (easy);
    }

    Ending run()
    {
        curl_multi_add_handle (state.multi, easy);
        const auto code = perform();

        if (download.stopped)
            return Ending::stopped;

        if (failure.isNotEmpty())
            return Ending::failed;

        if (! decided)
            decide();

        if (! accepted)
            return ending;

        if (code != CURLE_OK)
            return Ending::dropped;

        // The network library holds a server to the length it announced; a
        // stream without one can only be measured against the catalog's size.
        const auto shortOfSize = download.size > 0 && state.received < download.size;
        return announcedLength < 0 && shortOfSize ? Ending::dropped : Ending::complete;
    }

    /** Why the transfer failed, for Ending::failed. */
    juce::String failure;

private:
    CURLcode perform()
    {
        for (;;)
        {
            int running = 0;

            if (curl_multi_perform (state.multi, &running) != CURLM_OK)
                return CURLE_FAILED_INIT;

            if (running == 0 || download.stopped)
                break;

            curl_multi_poll (state.multi, nullptr, 0, pollLimitMs, nullptr);
        }

        int left = 0;

        while (auto* message = curl_multi_info_read (state.multi, &left))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                return message->data.result;

        return CURLE_ABORTED_BY_CALLBACK;
    }

    // Takes the answer, or sets the ending and the failure that refuse it.
    // A server may send the whole package when asked for the rest of it;
    // it is then read from the start.
    void decide()
    {
        decided = true;
        accepted = accept();
    }

    bool accept()
    {
        long status = 0;
        curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &status);

        if (status == 0)
        {
            ending = Ending::unreachable;
            return false;
        }

        curl_easy_getinfo (easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announcedLength);

        if (status == 200)
        {
            if (from > 0)
                download.startAgain (fd);

            state.total = download.size > 0 ? download.size : static_cast<juce::int64> (announcedLength);
            return true;
        }

        if (status == 206 && from > 0 && rangeStart (contentRange) == from)
        {
            state.total = download.size > 0 ? download.size : rangeTotal (contentRange);
            return true;
        }

        if (status == 416 && from > 0)
        {
            ending = Ending::keptBytesPastTheEnd;
            return false;
        }

        failure = "The download server refused (error " + juce::String (status) + ").";
        ending = Ending::failed;
        return false;
    }

    static size_t onHeader (char* data, size_t one, size_t count, void* user)
    {
        auto& transfer = *static_cast<Transfer*> (user);
        const auto line = juce::String::fromUTF8 (data, static_cast<int> (one * count));

        // Each answer of a redirect brings its own headers.
        if (line.startsWith ("HTTP/"))
            transfer.contentRange.clear();
        else if (line.startsWithIgnoreCase ("Content-Range:"))
            transfer.contentRange = line.fromFirstOccurrenceOf (":", false, false).trim();

        return one * count;
    }

    static size_t onBody (char* data, size_t one, size_t count, void* user)
    {
        auto& transfer = *static_cast<Transfer*> (user);
        auto& state = transfer.state;
        const auto bytes = one * count;

        if (! transfer.decided)
            transfer.decide();

        if (transfer.download.stopped || ! transfer.accepted)
            return 0;

        if (const auto written = writeAll (transfer.fd, data, bytes, state.received); written.failed())
        {
            transfer.failure = written.getErrorMessage();
            return 0;
        }

        state.fingerprint->add (data, bytes);
        state.received += static_cast<juce::int64> (bytes);

        if (transfer.download.onProgress)
            transfer.download.onProgress (state.received, state.total);

        return bytes;
    }

    PackageDownload& download;
    State& state;
    const int fd;
    const juce::int64 from;
    CURL* const easy = curl_easy_init();
    juce::String contentRange;
    curl_off_t announcedLength = -1;
    bool decided = false, accepted = false;
    Ending ending = Ending::dropped;
};

//==============================================================================
PackageDownload::PackageDownload (juce::String packageUrl, juce::String packageSha256, juce::int64 packageSize,
                                  Retries howToRetry)
    : url (std::move (packageUrl)),
      sha256 (std::move (packageSha256)),
      size (packageSize),
      retries (howToRetry),
      proxy (Platform::proxyFor (url)),
      state (std::make_unique<State>())
{
}

PackageDownload::PackageDownload (juce::String packageUrl, juce::String packageSha256, juce::int64 packageSize)
    : PackageDownload (std::move (packageUrl), std::move (packageSha256), packageSize, Retries())
{
}

PackageDownload::~PackageDownload() = default;

void PackageDownload::stop()
{
    stopped = true;
    wakeUp.signal();
    curl_multi_wakeup (state->multi);
}

juce::Result PackageDownload::saveTo (int fd)
{
    if (const auto read = readBack (fd); read.failed())
        return read;

    const auto keptBytes = state->received > 0;

    for (auto fromNothing : { false, true })
    {
        if (fromNothing && ! keptBytes)
            break;

        if (fromNothing)
            startAgain (fd);

        if (const auto downloaded = download (fd); downloaded.failed())
            return downloaded;

        if (state->fingerprint->finishAsHex() == sha256)
            return juce::Result::ok();
    }

    // Bytes that are not the package's are no use to anyone.
    startAgain (fd);
    return fail ("The download didn't match its fingerprint (damaged or tampered with). Nothing was installed.");
}

// What an earlier job kept goes into the fingerprint first. A package's
// bytes can only be shorter than its size; anything else is thrown away.
juce::Result PackageDownload::readBack (int fd)
{
    const auto length = static_cast<juce::int64> (::lseek (fd, 0, SEEK_END));

    if (length < 0 || (size > 0 && length > size))
    {
        startAgain (fd);
        return juce::Result::ok();
    }

    juce::HeapBlock<char> buffer (readBackBytes);

    while (state->received < length)
    {
        if (stopped)
            return fail (cancelled);

        const auto count = ::pread (fd, buffer, readBackBytes, static_cast<off_t> (state->received));

        if (count <= 0)
        {
            startAgain (fd);
            return juce::Result::ok();
        }

        state->fingerprint->add (buffer, static_cast<size_t> (count));
        state->received += count;
    }

    return juce::Result::ok();
}

void PackageDownload::startAgain (int fd)
{
    ::ftruncate (fd, 0);
    state->fingerprint.emplace();
    state->received = 0;
}

juce::Result PackageDownload::download (int fd)
{
    if (size > 0 && state->received == size)
        return juce::Result::ok();

    auto answeredBefore = false;
    auto triesWithoutProgress = 0;
    auto lastProgress = juce::Time::getMillisecondCounter();

    for (;;)
    {
        const auto before = state->received;
        Transfer transfer (*this, fd);
        const auto ending = transfer.run();

        switch (ending)
        {
            case Transfer::Ending::complete:             return juce::Result::ok();
            case Transfer::Ending::stopped:              return fail (cancelled);
            case Transfer::Ending::failed:               return fail (transfer.failure);
            case Transfer::Ending::keptBytesPastTheEnd:  startAgain (fd); continue;
            case Transfer::Ending::unreachable:
                if (! answeredBefore)
                    return fail ("Couldn't reach the download server. Check your internet connection.");
                break;
            case Transfer::Ending::dropped:              break;
        }

        answeredBefore = answeredBefore || ending == Transfer::Ending::dropped;

        if (state->received > before)
        {
            triesWithoutProgress = 0;
            lastProgress = juce::Time::getMillisecondCounter();
        }
        else
        {
            ++triesWithoutProgress;
        }

        if (triesWithoutProgress >= retries.attempts
            || juce::Time::getMillisecondCounter() - lastProgress > static_cast<juce::uint32> (retries.giveUpAfterMs))
            return fail ("The download was interrupted.");

        if (! pauseBeforeTry (triesWithoutProgress))
            return fail (cancelled);
    }
}

// A line that dropped after bringing bytes is asked again at once; one that
// keeps bringing nothing is given more and more time to recover.
bool PackageDownload::pauseBeforeTry (int triesWithoutProgress)
{
    if (triesWithoutProgress > 0)
        wakeUp.wait (retries.firstPauseMs << juce::jmin (triesWithoutProgress - 1, 6));

    return ! stopped;
}
