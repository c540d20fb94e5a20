#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** SHA-256 over bytes fed in pieces, so that a package is fingerprinted as it
    is written and never has to be read back or held in memory. */
class Sha256 final
{
public:
    Sha256();
    ~Sha256();

    void add (const void* data, size_t size);

    /** Forgets everything added, as if new. */
    void reset();

    /** The digest of everything added, as 64 lowercase hexadecimal characters.
        Ends the computation. */
    juce::String finishAsHex();

private:
    struct Context;
    std::unique_ptr<Context> context;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sha256)
};
