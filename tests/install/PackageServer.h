#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** A small HTTP server on loopback that serves package files, with the
    download faults the install job must survive. */
class PackageServer final
{
public:
    enum class Fault
    {
        none,
        notFound,      // 404
        noLength,      // sends the body without a Content-Length
        slow,          // 16 KiB every 10 ms
        stall          // sends half the package, at most 64 KiB, then nothing until the server stops
    };

    PackageServer();
    ~PackageServer();

    /** Serves the file and returns its address. */
    juce::String serve (const juce::File& file);

    void setFault (Fault);
    int requestCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (PackageServer)
};
