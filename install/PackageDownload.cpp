#include "install/PackageDownload.h"
#include "install/PackageDownloadOptions.h"
#include "install/PackageDownloadRedirect.h"
#include "install/GrowingFileSha256.h"
#include "platform/Platform.h"
#include "server/RequestGate.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace
{
    constexpr long connectionTimeoutMs = 10000;
    constexpr long pieceBytes = 1 << 20;
    constexpr int pollLimitMs = 250;
    constexpr juce::uint32 tickMs = 500;
    constexpr int mostRedirects = 5;

    const juce::String cancelled { "Cancelled." };
    const juce::String interrupted { "The download was interrupted." };
    const juce::String moreThanThePackage { "The download server sent more than the package holds." };

    juce::Result fail (const juce::String& message)
    {
        return juce::Result::fail (message);
    }

    juce::uint32 now()
    {
        return juce::Time::getMillisecondCounter();
    }

    // A full disk can also show as a write that writes nothing, without an
    // error, or as a file that may grow no larger.
    juce::String savingFailed (bool wroteNothing)
    {
        const auto full = wroteNothing || errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
        return "Couldn't save the download: " + (full ? juce::String ("there is no room left on the disk.")
                                                      : juce::String (std::strerror (errno)));
    }

    void startCurl()
    {
        static const auto started = curl_global_init (CURL_GLOBAL_DEFAULT);
        juce::ignoreUnused (started);
    }

    juce::int64 number (const juce::String& text)
    {
        const auto trimmed = text.trim();
        return trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789") ? trimmed.getLargeIntValue() : -1;
    }

    /** The first and last byte and the total of "bytes first-last/total"; -1 for what is missing. */
    struct ContentRange
    {
        explicit ContentRange (const juce::String& header)
        {
            const auto range = header.trim();

            if (! range.startsWithIgnoreCase ("bytes "))
                return;

            const auto span = range.substring (6).upToFirstOccurrenceOf ("/", false, false);
            first = number (span.upToFirstOccurrenceOf ("-", false, false));
            last = span.containsChar ('-') ? number (span.fromFirstOccurrenceOf ("-", false, false)) : -1;
            total = number (range.fromLastOccurrenceOf ("/", false, false));
        }

        juce::int64 first = -1, last = -1, total = -1;
    };

    /** Writes everything, or returns why not. */
    juce::String writeAll (int fd, const char* data, size_t count, juce::int64 offset)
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

        return {};
    }

    bool sameAsKept (int fd, const char* data, size_t count, juce::int64 offset)
    {
        juce::HeapBlock<char> kept (count);
        return ::pread (fd, kept, count, static_cast<off_t> (offset)) == static_cast<ssize_t> (count)
            && std::memcmp (kept, data, count) == 0;
    }

    bool isUnreachable (CURLcode code)
    {
        return code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_CONNECT
            || code == CURLE_OPERATION_TIMEDOUT || code == CURLE_SSL_CONNECT_ERROR;
    }

    // What is wrong with a certificate, as a browser names it. The codes are
    // the verification results of OpenSSL and LibreSSL (the system's libcurl
    // on the Mac); the network library's own words decide the rest.
    juce::String certificateProblem (long verifyResult, const juce::String& detail)
    {
        switch (verifyResult)
        {
            case 9:   return "isn't valid yet (check the date and time of this Mac)";
            case 10:  return "has expired";
            case 18:
            case 19:  return "is self-signed: no trusted authority vouches for it";
            case 2:
            case 20:
            case 21:  return "wasn't issued by an authority this Mac trusts";
            case 23:  return "has been revoked";
            case 62:  return "was issued for another site";
            default:  break;
        }

        if (detail.containsIgnoreCase ("host name") || detail.containsIgnoreCase ("subject name"))
            return "was issued for another site";

        if (detail.containsIgnoreCase ("expired"))
            return "has expired";

        return "couldn't be verified";
    }

    // Answers that content networks and proxies give for a moment, to be
    // asked again after a pause.
    bool isBrief (long status)
    {
        return status == 408 || status == 429 || (status >= 500 && status < 600);
    }
}

//==============================================================================
struct PackageDownload::State
{
    State() : multi ((startCurl(), curl_multi_init())) {}
    ~State() { curl_multi_cleanup (multi); }

    CURLM* const multi;

    // Follows the file as it grows, on a thread of its own.
    std::unique_ptr<GrowingFileSha256> fingerprint;
    juce::int64 received = 0;
    juce::int64 total = -1;

    // Progress is counted in steps of Retries::progressBytes, so that a line
    // trickling a byte now and then does not look alive.
    juce::int64 progressMark = 0;
    int progressSteps = 0;
    juce::uint32 lastProgressMs = 0, lastByteMs = 0, lastTickMs = 0;

    // Every byte that arrived, kept or found to be the kept ones, counted
    // from the start of the window the download is judged over.
    juce::int64 arrived = 0, arrivedAtWindowStart = 0;
    juce::uint32 windowStartMs = 0;

    // The server sent bytes past the package's size.
    bool overran = false;
};

//==============================================================================
/** One request of the download, for everything from the first byte that the
    file does not hold yet. */
class PackageDownload::Transfer final
{
public:
    enum class Ending { complete, dropped, unreachable, redirected, retry, failed, stopped };

    Transfer (PackageDownload& owner, int fileDescriptor, const juce::String& addressToAsk, bool askForRange)
        : download (owner), state (*owner.state), fd (fileDescriptor), address (addressToAsk),
          from (state.received), rangeAsked (askForRange && from > 0),
          safety (PackageDownloadOptions::makeSafe (easy))
    {
        curl_easy_setopt (easy, CURLOPT_URL, address.toRawUTF8());
        curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, connectionTimeoutMs);
        curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt (easy, CURLOPT_BUFFERSIZE, pieceBytes);
        curl_easy_setopt (easy, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt (easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt (easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt (easy, CURLOPT_ERRORBUFFER, errorText);

        // libcurl reads no system proxy settings but the environment's.
        if (download.proxy.isNotEmpty())
            curl_easy_setopt (easy, CURLOPT_PROXY, download.proxy.toRawUTF8());

        if (rangeAsked)
            curl_easy_setopt (easy, CURLOPT_RANGE, (juce::String (from) + "-").toRawUTF8());

        state.lastByteMs = now();
    }

    ~Transfer()
    {
        curl_multi_remove_handle (state.multi, easy);
        curl_easy_cleanup (easy);
    }

    Ending run()
    {
        if (safety.failed())
            return end (Ending::failed, safety.getErrorMessage());

        if (! RequestGate::allows (address))
            return end (Ending::unreachable, interrupted);

        curl_multi_add_handle (state.multi, easy);
        const auto code = perform();

        if (download.stopped)
            return Ending::stopped;

        if (! decided && ! ended)
        {
            if (status() == 0)
                return noAnswer (code);

            decide();
        }

        if (ended)
            return ending;

        // Whatever the server meant to send after that, the package is whole
        // or the fingerprint will say it isn't.
        if (download.sizeIsReached())
            return Ending::complete;

        // An answer that ends short, by a cut or by its own length, is
        // dropped and goes on from where it stopped.
        if (code != CURLE_OK || download.size > 0)
            return end (Ending::dropped, interrupted);

        return Ending::complete;
    }

    /** Why the try or the download failed. */
    juce::String message;

    /** Where a redirect leads, for Ending::redirected. */
    juce::String redirectTo;

    /** The pause that the server asked for before the next try. */
    int pauseMs = 0;

    /** The answer's HTTP status; 0 before one came. */
    long status() const
    {
        long code = 0;
        curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

    /** The answer to the range was not the part asked for: the next try asks for no range. */
    bool rangeMisanswered = false;

    /** The server holds fewer bytes than were kept: the next try starts from nothing. */
    bool keptBytesPastTheEnd = false;

private:
    CURLcode perform()
    {
        for (;;)
        {
            int running = 0;

            if (curl_multi_perform (state.multi, &running) != CURLM_OK)
                return CURLE_FAILED_INIT;

            if (running == 0 || download.stopped || ended || download.sizeIsReached())
                break;

            if (hasStalled())
            {
                end (Ending::dropped, interrupted);
                break;
            }

            curl_multi_poll (state.multi, nullptr, 0, pollLimitMs, nullptr);
            download.tick();
        }

        int left = 0;

        while (auto* done = curl_multi_info_read (state.multi, &left))
            if (done->msg == CURLMSG_DONE && done->easy_handle == easy)
                return done->data.result;

        return CURLE_ABORTED_BY_CALLBACK;
    }

    bool hasStalled() const
    {
        const auto time = now();
        return time - state.lastByteMs > static_cast<juce::uint32> (download.retries.stallMs)
            || time - state.lastProgressMs > static_cast<juce::uint32> (download.retries.giveUpAfterMs)
            || download.movesTooSlowly();
    }

    Ending end (Ending why, const juce::String& text)
    {
        ended = true;
        ending = why;
        message = text;
        return ending;
    }

    bool proxyAsksForPassword() const
    {
        long connectStatus = 0;
        curl_easy_getinfo (easy, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
        return status() == 407 || connectStatus == 407;
    }

    Ending noAnswer (CURLcode code)
    {
        if (proxyAsksForPassword())
            return refuseProxy();

        if (code == CURLE_UNSUPPORTED_PROTOCOL)
            return end (Ending::failed, "The download failed: an address that isn't http or https.");

        if (code == CURLE_PEER_FAILED_VERIFICATION)
            return refuseCertificate();

        return end (isUnreachable (code) ? Ending::unreachable : Ending::dropped, interrupted);
    }

    // Trying again brings the same certificate: the download ends here.
    Ending refuseCertificate()
    {
        long verifyResult = 0;
        curl_easy_getinfo (easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
        return end (Ending::failed, "The download server's certificate " + certificateProblem (verifyResult, juce::String (errorText))
                                        + ". The connection isn't private, so nothing was downloaded.");
    }

    Ending refuseProxy()
    {
        return end (Ending::failed, "The network's proxy server asks for a password (error 407), which downloads can't give. "
                                    "Check the proxy settings, or use a network without that proxy.");
    }

    void decide()
    {
        decided = true;
        curl_easy_getinfo (easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announcedLength);
        accept (status());
    }

    // Takes the answer, or ends the transfer with what refuses it.
    void accept (long answer)
    {
        if (proxyAsksForPassword())
            refuseProxy();
        else if (answer >= 300 && answer < 400 && redirectTarget().isNotEmpty())
            acceptRedirect();
        else if (isBrief (answer))
            askAgainLater (answer);
        else if (contentEncoding.isNotEmpty() && ! contentEncoding.equalsIgnoreCase ("identity"))
            end (Ending::failed, "The download failed: the server sent the package compressed (" + contentEncoding + "), which wasn't asked for.");
        else if (answer == 200)
            acceptWhole();
        else if (answer == 206)
            acceptPart();
        else if (answer == 416 && from > 0)
            startAgainFromNothing();
        else
            end (Ending::failed, "The download server refused (error " + juce::String (answer) + ").");
    }

    juce::String redirectTarget() const
    {
        char* target = nullptr;
        curl_easy_getinfo (easy, CURLINFO_REDIRECT_URL, &target);
        return target != nullptr ? juce::String::fromUTF8 (target) : juce::String();
    }

    void acceptRedirect()
    {
        redirectTo = redirectTarget();

        if (const auto refusal = redirectRefusal (address, redirectTo); refusal.isNotEmpty())
            end (Ending::failed, "The download failed: " + refusal + ".");
        else
            end (Ending::redirected, {});
    }

    void askAgainLater (long answer)
    {
        curl_off_t seconds = 0;

        if (curl_easy_getinfo (easy, CURLINFO_RETRY_AFTER, &seconds) == CURLE_OK && seconds > 0)
            pauseMs = static_cast<int> (juce::jmin (static_cast<juce::int64> (seconds) * 1000,
                                                    static_cast<juce::int64> (download.retries.longestPauseMs)));

        end (Ending::retry, "The download server is busy (error " + juce::String (answer) + "). Try again in a while.");
    }

    // The whole package, asked for or not. Over kept bytes it is believed
    // only once it is known to be the package: when its bytes up to the kept
    // length are the kept bytes, or when it announces the package's size and
    // then differs from them, which shows the kept bytes were not the package.
    void acceptWhole()
    {
        if (contentType.startsWithIgnoreCase ("text/html"))
            end (Ending::retry, "The download server sent a web page instead of the package. "
                                "If this network asks you to log in, do that in a web browser first.");
        else
            takeTotal (announcedLength);

        comparing = ! ended && from > 0;
        replaceWhenDifferent = download.size > 0 && announcedLength == download.size;
    }

    void acceptPart()
    {
        const ContentRange range (contentRange);
        const auto isTheRest = rangeAsked && range.first == from && range.last >= range.first
                            && (download.size <= 0 || range.last < download.size);

        if (! isTheRest)
        {
            rangeMisanswered = true;
            end (Ending::retry, "The download server sent the wrong part of the package.");
            return;
        }

        takeTotal (range.total);
    }

    void startAgainFromNothing()
    {
        keptBytesPastTheEnd = true;
        end (Ending::retry, interrupted);
    }

    void takeTotal (juce::int64 announced)
    {
        state.total = download.size > 0 ? download.size : announced;
    }

    static size_t onHeader (char* data, size_t one, size_t count, void* user)
    {
        auto& transfer = *static_cast<Transfer*> (user);
        const auto line = juce::String::fromUTF8 (data, static_cast<int> (one * count));
        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();

        // A proxy's answer to CONNECT and an interim answer come with headers of their own.
        if (line.startsWith ("HTTP/"))
            transfer.contentRange = transfer.contentEncoding = transfer.contentType = {};
        else if (line.startsWithIgnoreCase ("Content-Range:"))
            transfer.contentRange = value;
        else if (line.startsWithIgnoreCase ("Content-Encoding:"))
            transfer.contentEncoding = value;
        else if (line.startsWithIgnoreCase ("Content-Type:"))
            transfer.contentType = value;

        return one * count;
    }

    static size_t onBody (char* data, size_t one, size_t count, void* user)
    {
        auto& transfer = *static_cast<Transfer*> (user);
        const auto bytes = one * count;

        if (! transfer.decided)
            transfer.decide();

        if (transfer.download.stopped || transfer.ended)
            return 0;

        auto rest = bytes;

        if (transfer.comparing && ! transfer.compareWithKept (data, rest))
            return 0;

        return transfer.write (data, rest) ? bytes : 0;
    }

    // Moves past the bytes that are the kept ones.
    bool compareWithKept (char*& data, size_t& count)
    {
        const auto same = static_cast<size_t> (juce::jmin (static_cast<juce::int64> (count), state.received - compared));

        if (sameAsKept (fd, data, same, compared))
        {
            compared += static_cast<juce::int64> (same);
            state.arrived += static_cast<juce::int64> (same);
            data += same;
            count -= same;
            comparing = compared < state.received;
            noteCompared();
            return true;
        }

        if (! replaceWhenDifferent)
        {
            end (Ending::retry, "The download server sent something other than the package.");
            return false;
        }

        comparing = false;
        download.keepOnly (fd, compared);
        return true;
    }

    // Bytes found to be the kept ones are a line that works, though they
    // bring the file no further.
    void noteCompared()
    {
        state.lastByteMs = now();

        if (compared - comparedMark >= download.retries.progressBytes)
        {
            comparedMark = compared;
            state.lastProgressMs = state.lastByteMs;
        }
    }

    bool write (const char* data, size_t count)
    {
        if (count == 0)
            return true;

        const auto size = download.size;
        auto taken = count;

        if (size > 0 && state.received + static_cast<juce::int64> (count) > size)
        {
            state.overran = true;
            taken = static_cast<size_t> (size - state.received);
        }

        if (const auto failure = writeAll (fd, data, taken, state.received); failure.isNotEmpty())
        {
            end (Ending::failed, failure);
            return false;
        }

        download.noteBytes (static_cast<juce::int64> (taken));
        return taken == count;
    }

    PackageDownload& download;
    State& state;
    const int fd;
    const juce::String address;
    const juce::int64 from;
    const bool rangeAsked;
    CURL* const easy = curl_easy_init();
    const juce::Result safety;
    char errorText[CURL_ERROR_SIZE] = {};

    juce::String contentRange, contentEncoding, contentType;
    curl_off_t announcedLength = -1;
    bool decided = false, ended = false;
    Ending ending = Ending::dropped;

    // A whole answer over kept bytes: how far it has been found to match them.
    bool comparing = false, replaceWhenDifferent = false;
    juce::int64 compared = 0, comparedMark = 0;
};

//==============================================================================
PackageDownload::PackageDownload (juce::String packageUrl, juce::String packageSha256, juce::int64 packageSize,
                                  Retries howToRetry)
    : url (std::move (packageUrl)),
      sha256 (std::move (packageSha256)),
      size (packageSize),
      retries (howToRetry),
      state (std::make_unique<State>())
{
    state->total = size > 0 ? size : -1;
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

// The fingerprint's thread reads the file only while the caller lends it.
juce::Result PackageDownload::saveTo (int fd)
{
    state->fingerprint = std::make_unique<GrowingFileSha256> (fd);
    const auto result = fetchAndCheck (fd);
    state->fingerprint.reset();
    return result;
}

juce::Result PackageDownload::fetchAndCheck (int fd)
{
    keepWhatTheFileHolds (fd);

    const auto keptBytes = state->received > 0;

    for (auto fromNothing : { false, true })
    {
        if (fromNothing && ! keptBytes)
            break;

        // Starting again from nothing is a try of its own, after a pause.
        if (fromNothing)
        {
            startAgain (fd);

            if (! pause (retries.firstPauseMs))
                return fail (cancelled);
        }

        if (const auto downloaded = download (fd); downloaded.failed())
            return downloaded;

        const auto fingerprint = state->fingerprint->finishAsHex (state->received, [this] { return stopped.load(); });

        if (fingerprint.isEmpty() && stopped)
            return fail (cancelled);

        if (fingerprint == sha256)
            return juce::Result::ok();
    }

    // Bytes that are not the package's are no use to anyone.
    const auto overran = state->overran;
    startAgain (fd);
    return fail (overran ? moreThanThePackage
                         : "The download didn't match its fingerprint (damaged or tampered with). Nothing was installed.");
}

// What an earlier job kept is hashed while the rest arrives. A package's
// bytes can only be shorter than its size; anything else is thrown away.
void PackageDownload::keepWhatTheFileHolds (int fd)
{
    const auto length = static_cast<juce::int64> (::lseek (fd, 0, SEEK_END));

    if (length < 0 || (size > 0 && length > size))
        return startAgain (fd);

    state->received = length;
    state->fingerprint->grewTo (length);
}

void PackageDownload::startAgain (int fd)
{
    keepOnly (fd, 0);
    state->overran = false;
}

void PackageDownload::keepOnly (int fd, juce::int64 length)
{
    state->fingerprint->cutTo (length);

    if (onCut)
        onCut (length);

    ::ftruncate (fd, static_cast<off_t> (length));
    state->received = length;
    state->progressMark = juce::jmin (state->progressMark, length);
}

bool PackageDownload::sizeIsReached() const
{
    return size > 0 && state->received >= size;
}

void PackageDownload::noteBytes (juce::int64 count)
{
    auto& s = *state;
    s.received += count;
    s.arrived += count;
    s.fingerprint->grewTo (s.received);
    s.lastByteMs = s.lastTickMs = now();

    if (s.received - s.progressMark >= retries.progressBytes || sizeIsReached())
    {
        s.progressMark = s.received;
        s.lastProgressMs = s.lastByteMs;
        ++s.progressSteps;
    }

    if (onProgress)
        onProgress (s.received, s.total);
}

// Judged over a window that spans tries and the pauses between them: each
// try of a drip can bring enough to count as progress on its own.
bool PackageDownload::movesTooSlowly()
{
    auto& s = *state;
    const auto time = now();

    if (time - s.windowStartMs < static_cast<juce::uint32> (retries.progressWindowMs))
        return false;

    const auto least = juce::jmax (retries.progressBytes,
                                   static_cast<juce::int64> (retries.leastShareInWindow * static_cast<double> (size)));

    if (s.arrived - s.arrivedAtWindowStart < least)
        return true;

    s.windowStartMs = time;
    s.arrivedAtWindowStart = s.arrived;
    return false;
}

// While nothing arrives, the line is still told, so that it can say so.
void PackageDownload::tick()
{
    if (now() - state->lastTickMs < tickMs)
        return;

    state->lastTickMs = now();

    if (onProgress)
        onProgress (state->received, state->total);
}

juce::Result PackageDownload::download (int fd)
{
    proxy = Platform::proxyFor (url, [this] { return stopped.load(); });

    if (stopped)
        return fail (cancelled);

    auto address = url;
    auto askForRange = true, answeredBefore = false;
    auto redirects = 0, tries = 0, triesWithoutProgress = 0;

    // Bytes fetched again after a start from nothing are no progress until
    // they go past the most the file has held.
    auto most = state->received;
    state->progressMark = state->received;
    state->lastProgressMs = state->windowStartMs = now();
    state->arrivedAtWindowStart = state->arrived;

    while (! sizeIsReached())
    {
        const auto stepsBefore = state->progressSteps;
        Transfer transfer (*this, fd, address, askForRange);
        const auto ending = transfer.run();
        answer = ServerAnswer::of (address, static_cast<int> (transfer.status()));

        switch (ending)
        {
            case Transfer::Ending::complete:  return juce::Result::ok();
            case Transfer::Ending::stopped:   return fail (cancelled);
            case Transfer::Ending::failed:    return fail (transfer.message);
            case Transfer::Ending::redirected:
                if (++redirects > mostRedirects)
                    return fail ("The download failed: too many redirects.");

                address = transfer.redirectTo;
                continue;
            case Transfer::Ending::unreachable:
                if (! answeredBefore)
                    return fail ("Couldn't reach the download server. Check your internet connection.");
                break;
            case Transfer::Ending::dropped:
            case Transfer::Ending::retry:
                answeredBefore = true;
                break;
        }

        const auto movedOn = state->progressSteps > stepsBefore && state->received > most;
        most = juce::jmax (most, state->received);
        ++tries;
        triesWithoutProgress = movedOn ? 0 : triesWithoutProgress + 1;

        // Every try starts at the package's own address.
        address = url;
        redirects = 0;
        askForRange = ! transfer.rangeMisanswered;

        if (transfer.keptBytesPastTheEnd)
            startAgain (fd);

        // A try after a pause that outlasts the time allowed without
        // progress would end before it began, and say less than this one:
        // a server that asked for a long pause stayed busy.
        const auto pauseMs = pauseBefore (triesWithoutProgress, transfer.pauseMs);

        if (triesWithoutProgress >= retries.attempts || tries >= retries.mostTries
            || now() + static_cast<juce::uint32> (pauseMs) - state->lastProgressMs >= static_cast<juce::uint32> (retries.giveUpAfterMs))
            return fail (transfer.message);

        if (movesTooSlowly())
            return fail (interrupted);

        if (! pause (pauseMs))
            return fail (cancelled);
    }

    return juce::Result::ok();
}

// A line that dropped after bringing bytes is asked again at once; one that
// keeps bringing nothing is given more and more time to recover, and a
// server that names its own pause gets at least that.
int PackageDownload::pauseBefore (int triesWithoutProgress, int askedByServerMs) const
{
    if (triesWithoutProgress == 0)
        return 0;

    return juce::jmax (retries.firstPauseMs << juce::jmin (triesWithoutProgress - 1, 6), askedByServerMs);
}

bool PackageDownload::pause (int milliseconds)
{
    const auto until = now() + static_cast<juce::uint32> (juce::jmax (0, milliseconds));

    while (! stopped && now() < until)
    {
        wakeUp.wait (static_cast<int> (juce::jmin (tickMs, until - now())));
        tick();
    }

    return ! stopped;
}
