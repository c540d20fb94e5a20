#pragma once

#include "Faults.h"

#include <httplib.h>

#include <fstream>
#include <memory>

namespace refserver
{
    /** Answers a package download as a broken server, proxy or content
        network would, when the fault in force is one of these ("bytes",
        "status", "body" and "once" are the fault's own fields):
        - "long-length": announces 1,000 bytes more than the file, sends the file, then closes;
        - "chunked-no-end": sends the file in chunks without the last, empty one;
        - "package-then-junk": sends the file and then junk, without a length, for ever;
        - "junk-body": sends junk without a length, for ever;
        - "early-206": answers a range with a 206 that starts 1,000 bytes early;
        - "206-without-range": answers a request without a range with a 206;
        - "portal-page": answers every request with a short web page, as a captive portal;
        - "short-answers": no answer carries more than `bytes` (a 200 announces that much, a 206 ends there);
        - "short-file": serves the file as if it held only `bytes` (416 for a range past that);
        - "stall": sends the file up to byte `bytes`, then nothing while the fault lasts;
        - "trickle": sends the file up to byte `bytes`, then one byte every 100 ms;
        - "drip": sends `bytes` bytes from where it is asked at once, then the
          next `bytes` after each pause of `body` milliseconds (50 s when empty);
        - "held-drip": sends the file 4 KiB every 100 ms but for its last byte, which
          waits until the fault ends (up to a minute), and then the rest at once;
        - "cut-every-answer": cuts every answer after `bytes` bytes of its own;
        - "download-status": answers with `status` (and `body` as its Retry-After),
          only the first time when `once`, and sends the file normally after that;
        - "proxy-password": 407, as a proxy that wants a password;
        - "redirect-loop": redirects to the same address;
        - "redirect-to": redirects to the address in `body`, unless the request has a "redirected" parameter;
        - "gzip-body": the file with a Content-Encoding the client never asked for.
        Returns false, leaving the answer alone, for any other fault. */
    bool answerWithDownloadFault (Faults& faults, const httplib::Request& request, httplib::Response& response,
                                  const std::shared_ptr<std::ifstream>& file, std::int64_t size);
}
