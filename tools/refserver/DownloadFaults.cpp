#include "DownloadFaults.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

namespace refserver
{
namespace
{
    constexpr std::int64_t chunkBytes = 64 * 1024;
    constexpr std::int64_t extraLength = 1000;
    constexpr std::int64_t earlyBy = 1000;
    constexpr auto tricklePause = std::chrono::milliseconds (100);
    constexpr std::int64_t heldDripBytes = 4096;
    constexpr auto longestStall = std::chrono::seconds (60);
    constexpr auto dripPause = std::chrono::seconds (50);

    using Sink = httplib::DataSink;

    /** Sends bytes [from, to) of the file; false when the client has gone. */
    bool sendFile (std::ifstream& file, std::int64_t from, std::int64_t to, Sink& sink)
    {
        std::vector<char> buffer (static_cast<std::size_t> (chunkBytes));

        for (auto offset = from; offset < to; offset += chunkBytes)
        {
            const auto count = std::min (chunkBytes, to - offset);
            file.clear();
            file.seekg (static_cast<std::streamoff> (offset));
            file.read (buffer.data(), static_cast<std::streamsize> (count));

            if (file.gcount() != count || ! sink.write (buffer.data(), static_cast<std::size_t> (count)))
                return false;
        }

        return true;
    }

    bool sendJunkForEver (Sink& sink)
    {
        const std::vector<char> junk (static_cast<std::size_t> (chunkBytes), 'j');

        while (sink.is_writable() && sink.write (junk.data(), junk.size())) {}

        return false;
    }

    /** The first byte a request asks for, 0 without a range. */
    std::int64_t askedFrom (const httplib::Request& request)
    {
        return request.ranges.size() == 1 && request.ranges.front().first > 0 ? request.ranges.front().first : 0;
    }

    // A body without a length is the only one the framework leaves as it is
    // given, whatever range was asked for.
    void sendUnmeasured (httplib::Response& response, int status, std::function<bool (Sink&)> send)
    {
        response.status = status;
        response.set_chunked_content_provider ("application/zip", [send] (std::size_t, Sink& sink)
        {
            if (! send (sink))
                return false;

            sink.done();
            return true;
        });
    }

    void announceRest (httplib::Response& response, std::int64_t from, std::int64_t size)
    {
        if (from > 0)
            response.set_header ("Content-Range", "bytes " + std::to_string (from) + "-" + std::to_string (size - 1)
                                                     + "/" + std::to_string (size));
    }

    void sendPart (httplib::Response& response, const std::shared_ptr<std::ifstream>& file,
                   std::int64_t from, std::int64_t to, std::int64_t size)
    {
        response.set_header ("Content-Range", "bytes " + std::to_string (from) + "-" + std::to_string (to - 1)
                                                 + "/" + std::to_string (size));
        sendUnmeasured (response, 206, [file, from, to] (Sink& sink) { return sendFile (*file, from, to, sink); });
    }

    /** Serves the file with a given length, through the framework's own range handling. */
    void sendMeasured (httplib::Response& response, std::int64_t length,
                       std::function<bool (std::int64_t offset, Sink&)> send)
    {
        response.set_content_provider (static_cast<std::size_t> (length), "application/zip",
            [send] (std::size_t offset, std::size_t, Sink& sink) { return send (static_cast<std::int64_t> (offset), sink); });
    }

    /** Sends the file from `from` in small pieces, a piece every pause, as
        a slow line that works; the last byte waits for the fault's end, so
        the download cannot end while a test looks at it. Then the rest at once. */
    bool heldDrip (Faults& faults, std::ifstream& file, std::int64_t from, std::int64_t size, Sink& sink)
    {
        const auto lastByte = std::max (from, size - 1);
        auto offset = from;

        for (; offset < lastByte && faults.is ("held-drip"); offset = std::min (offset + heldDripBytes, lastByte))
        {
            std::this_thread::sleep_for (tricklePause);

            if (! sendFile (file, offset, std::min (offset + heldDripBytes, lastByte), sink))
                return false;
        }

        faults.waitWhile ("held-drip", longestStall);
        return sendFile (file, offset, size, sink);
    }

    void sendFileThenSlowly (Faults& faults, httplib::Response& response, const std::shared_ptr<std::ifstream>& file,
                             std::int64_t from, std::int64_t size, std::int64_t fastUntil, bool trickle)
    {
        announceRest (response, from, size);
        sendUnmeasured (response, from > 0 ? 206 : 200, [&faults, file, from, size, fastUntil, trickle] (Sink& sink)
        {
            const auto fastEnd = std::max (from, std::min (fastUntil, size));

            if (! sendFile (*file, from, fastEnd, sink))
                return false;

            if (! trickle)
            {
                faults.waitWhile ("stall", longestStall);
                return false;
            }

            for (auto offset = fastEnd; offset < size && faults.is ("trickle"); ++offset)
            {
                std::this_thread::sleep_for (tricklePause);

                if (! sendFile (*file, offset, offset + 1, sink))
                    return false;
            }

            return false;
        });
    }

    // Enough at once for a client's progress rule, then a pause longer
    // than a client waits for a byte, as long as the fault lasts.
    void sendDrip (Faults& faults, httplib::Response& response, const std::shared_ptr<std::ifstream>& file,
                   std::int64_t from, std::int64_t size, std::int64_t drop, std::chrono::milliseconds pause)
    {
        announceRest (response, from, size);
        sendUnmeasured (response, from > 0 ? 206 : 200, [&faults, file, from, size, drop, pause] (Sink& sink)
        {
            for (auto offset = from; offset < size; offset += drop)
            {
                if (offset > from)
                    faults.waitWhile ("drip", pause);

                if (! faults.is ("drip") || ! sendFile (*file, offset, std::min (size, offset + drop), sink))
                    return false;
            }

            return true;
        });
    }

    std::chrono::milliseconds millisecondsOr (const std::string& text, std::chrono::milliseconds otherwise)
    {
        return text.empty() ? otherwise : std::chrono::milliseconds (std::atoll (text.c_str()));
    }
}

bool answerWithDownloadFault (Faults& faults, const httplib::Request& request, httplib::Response& response,
                              const std::shared_ptr<std::ifstream>& file, std::int64_t size)
{
    const auto fault = faults.get();
    const auto& name = fault.name;
    const auto from = askedFrom (request);

    if (name == "long-length")
        sendMeasured (response, size + extraLength, [file, size] (std::int64_t offset, Sink& sink)
                      { return offset < size && sendFile (*file, offset, std::min (size, offset + chunkBytes), sink); });
    else if (name == "chunked-no-end")
        sendUnmeasured (response, 200, [file, size] (Sink& sink) { sendFile (*file, 0, size, sink); return false; });
    else if (name == "package-then-junk")
        sendUnmeasured (response, 200, [file, size] (Sink& sink) { return sendFile (*file, 0, size, sink) && sendJunkForEver (sink); });
    else if (name == "junk-body")
        sendUnmeasured (response, 200, sendJunkForEver);
    else if (name == "early-206" && from > 0)
        sendPart (response, file, std::max<std::int64_t> (0, from - earlyBy), size, size);
    else if (name == "206-without-range" && from == 0)
        sendPart (response, file, 0, size, size);
    else if (name == "portal-page")
    {
        response.status = 200;
        response.set_chunked_content_provider ("text/html", [] (std::size_t, Sink& sink)
        {
            const std::string page = "<html><body>Log in to use this network.</body></html>\n";
            sink.write (page.data(), page.size());
            sink.done();
            return true;
        });
    }
    else if (name == "short-answers" && from > 0)
        sendPart (response, file, from, std::min (size, from + fault.bytes), size);
    else if (name == "short-answers" || name == "short-file")
    {
        const auto length = std::min (size, fault.bytes);

        if (name == "short-file" && from >= length)
            response.status = 416;
        else
            sendMeasured (response, length, [file, length] (std::int64_t offset, Sink& sink)
                          { return sendFile (*file, offset, std::min (length, offset + chunkBytes), sink); });
    }
    else if (name == "stall" || name == "trickle")
        sendFileThenSlowly (faults, response, file, from, size, fault.bytes, name == "trickle");
    else if (name == "drip" && fault.bytes > 0)
        sendDrip (faults, response, file, from, size, fault.bytes, millisecondsOr (fault.body, dripPause));
    else if (name == "held-drip")
    {
        announceRest (response, from, size);
        sendUnmeasured (response, from > 0 ? 206 : 200, [&faults, file, from, size] (Sink& sink)
                        { return heldDrip (faults, *file, from, size, sink); });
    }
    else if (name == "cut-every-answer")
    {
        announceRest (response, from, size);
        sendUnmeasured (response, from > 0 ? 206 : 200, [file, from, size, fault] (Sink& sink)
                        { sendFile (*file, from, std::min (size, from + fault.bytes), sink); return false; });
    }
    else if (name == "download-status" && faults.takeCut())
    {
        if (! fault.body.empty())
            response.set_header ("Retry-After", fault.body);

        response.status = fault.status;
    }
    else if (name == "proxy-password")
    {
        response.set_header ("Proxy-Authenticate", "Basic realm=\"proxy\"");
        response.status = 407;
    }
    else if (name == "redirect-loop" || (name == "redirect-to" && ! request.has_param ("redirected")))
        response.set_redirect (name == "redirect-to" ? fault.body : request.path);
    else if (name == "gzip-body")
    {
        response.set_header ("Content-Encoding", "gzip");
        sendUnmeasured (response, 200, [file, size] (Sink& sink) { return sendFile (*file, 0, size, sink); });
    }
    else
        return false;

    return true;
}
}
