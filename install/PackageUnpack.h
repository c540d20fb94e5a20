#pragma once

#include <juce_core/juce_core.h>

/** Unpacks a checked package into a new folder, in this process or, for an
    archive that carries what only the system's own unpacker puts back, in
    that. Asking the job's thread to stop ends the unpack at once. */
class PackageUnpack final
{
public:
    PackageUnpack (juce::File package, juce::File destination, juce::Thread& job);

    juce::Result run();

private:
    juce::Result runSystemUnpacker (juce::int64 sizeLimit);

    const juce::File package;
    const juce::File destination;
    juce::Thread& job;
};
