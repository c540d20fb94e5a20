#pragma once

#include "install/EarlyUnpack.h"
#include "install/PlacedFiles.h"

#include <juce_core/juce_core.h>

#include <map>

/** Unpacks a checked package into a new folder, in this process or, for an
    archive that carries what only the system's own unpacker puts back, in
    that. Asking the job's thread to stop ends the unpack at once. Entries
    copied out while the package downloaded are used where the checked
    archive has exactly them. */
class PackageUnpack final
{
public:
    PackageUnpack (juce::File package, juce::File destination, juce::Thread& job, std::vector<EarlyCopy> earlyCopies = {});

    juce::Result run();

    /** After a run that succeeded: the files and links unpacked into the
        top folder of this name, by their paths inside it, with each file's
        size and digest. */
    std::vector<PlacedFile> placedIn (const juce::String& topFolderName) const;

private:
    juce::Result runSystemUnpacker (juce::int64 sizeLimit);
    void keepPlaced (const CheckedArchive& checked, const std::vector<juce::String>& digests);
    juce::Result keepPlacedByReading();

    const juce::File package;
    const juce::File destination;
    juce::Thread& job;
    const std::vector<EarlyCopy> earlyCopies;
    std::map<juce::String, std::vector<PlacedFile>> placed;
};
