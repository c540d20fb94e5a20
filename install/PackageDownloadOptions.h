#pragma once

#include <juce_core/juce_core.h>

#include <curl/curl.h>

#include <vector>

/** The options of a download's connection that its safety rests on: only
    http and https, and the server's certificate and name checked. The
    network library of an older system may refuse an option it does not
    know; where an older form of it exists that one is used, and where none
    is left the download does not start. */
namespace PackageDownloadOptions
{
    /** Sets the options on a handle; the failure says which of them the
        system's network library refused. */
    juce::Result makeSafe (CURL* easy);

    /** Test seam: the options listed are refused from now on, as an older
        network library refuses those it does not know. Empty: none. */
    void refuseForTesting (std::vector<CURLoption> options);
}
