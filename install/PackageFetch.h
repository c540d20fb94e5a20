#pragma once

#include "catalog/Product.h"
#include "install/EarlyUnpack.h"
#include "server/ServerAnswer.h"

#include <functional>

/** Brings a product's package into an install job's work folder. A product
    listed from a folder of installers has its package copied from there and
    checked as it is read; nothing is downloaded. Otherwise the package
    is downloaded into the download cache, where a cancel or a quit leaves it
    for the next install to go on from; only once it matches its fingerprint
    does it move to its place in the work folder. Asking the job's thread to
    stop ends the download at once.

    While it downloads, its large stored entries are copied out into a side
    folder (EarlyUnpack), for the unpack to use once the package is checked;
    without a side folder nothing is copied out. */
class PackageFetch final
{
public:
    using Report = std::function<void (const juce::String& text, double fraction)>;

    PackageFetch (const Product& product, juce::File destination, juce::File earlyCopiesFolder, juce::Thread& job, Report report);

    juce::Result run();

    /** How much of the package has arrived, -1 before anything has. */
    juce::int64 bytesFetched() const { return bytes; }

    /** The entries copied out while the package downloaded; none unless it
        matched its fingerprint. */
    const std::vector<EarlyCopy>& earlyCopies() const { return copies; }
    /** The download server's host and last status; no host when nothing was asked. */
    const ServerAnswer& serverAnswer() const { return answer; }

private:
    juce::Result copyFromFolder();

    const Product& product;
    const juce::File destination;
    const juce::File earlyCopiesFolder;
    juce::Thread& job;
    const Report report;
    juce::int64 bytes = -1;
    std::vector<EarlyCopy> copies;
    ServerAnswer answer;
};
