#include "install/PackageDownloadOptions.h"

#include <algorithm>
#include <mutex>

namespace
{
    std::mutex refusedLock;
    std::vector<CURLoption> refused;

    bool isRefusedForTesting (CURLoption option)
    {
        const std::lock_guard<std::mutex> guard (refusedLock);
        return std::find (refused.begin(), refused.end(), option) != refused.end();
    }

    template <typename Value>
    bool set (CURL* easy, CURLoption option, Value value)
    {
        return ! isRefusedForTesting (option) && curl_easy_setopt (easy, option, value) == CURLE_OK;
    }

    // The text form came with libcurl 7.85; macOS 12 has 7.79, which knows
    // only the bit mask, deprecated since but still honoured.
    bool limitToWebAddresses (CURL* easy)
    {
       #if CURL_AT_LEAST_VERSION(7, 85, 0)
        if (set (easy, CURLOPT_PROTOCOLS_STR, "http,https"))
            return true;
       #endif

       #if defined (__GNUC__)
        #pragma GCC diagnostic push
        #pragma GCC diagnostic ignored "-Wdeprecated-declarations"
       #endif
        return set (easy, CURLOPT_PROTOCOLS, static_cast<long> (CURLPROTO_HTTP | CURLPROTO_HTTPS));
       #if defined (__GNUC__)
        #pragma GCC diagnostic pop
       #endif
    }

    bool checkCertificates (CURL* easy)
    {
        return set (easy, CURLOPT_SSL_VERIFYPEER, 1L) && set (easy, CURLOPT_SSL_VERIFYHOST, 2L);
    }

    juce::Result refusedTo (const char* what)
    {
        return juce::Result::fail (juce::String ("Couldn't start the download safely: the system's network library refused to ")
                                   + what + ".");
    }
}

namespace PackageDownloadOptions
{
    juce::Result makeSafe (CURL* easy)
    {
        // Redirects are followed by the download itself, which checks each one.
        if (! limitToWebAddresses (easy) || ! set (easy, CURLOPT_FOLLOWLOCATION, 0L))
            return refusedTo ("keep it to http and https addresses");

        if (! checkCertificates (easy))
            return refusedTo ("check the server's certificate");

        return juce::Result::ok();
    }

    void refuseForTesting (std::vector<CURLoption> options)
    {
        const std::lock_guard<std::mutex> guard (refusedLock);
        refused = std::move (options);
    }
}
