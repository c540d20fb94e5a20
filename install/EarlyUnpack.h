#pragma once

#include "install/ArchiveCheck.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

/** A large stored entry of a package, copied out while the package was
    still downloading: its bytes at `dataOffset` as the package's local
    header told them, in `file`, with their checksum and SHA-256. */
struct EarlyCopy
{
    juce::int64 dataOffset = 0;
    juce::int64 size = 0;
    juce::uint32 crc = 0;
    juce::String sha256;
    juce::File file;
};

/** Copies the large stored entries of a package out of it while it
    downloads, walking its local headers as their bytes arrive, so that the
    unpack after the download has little left to write.

    Nothing here is trusted: each copy goes into a side folder under a
    number, never under the name the archive gives, and is used only once
    the whole package has matched its fingerprint and the archive has passed
    its check, for an entry that the check found at the very same place with
    the same size and checksum (see copiesFor). The copies never take more
    than the package's own bytes, and stop while the disk has less room
    than the rest of the download needs. A cut of the package below what
    was read abandons every copy. */
class EarlyUnpack final
{
public:
    /** Reads the package through its own copy of `packageDescriptor`.
        Without a side folder it copies nothing. */
    EarlyUnpack (int packageDescriptor, juce::int64 packageSize, juce::File sideFolder);
    ~EarlyUnpack();

    /** The package's first `length` bytes are written and final. */
    void grewTo (juce::int64 length);

    /** Call before the package is cut to `length` bytes. */
    void cutTo (juce::int64 length);

    /** No more bytes come. To use the copies, waits until the walk has
        used every byte that arrived, and gives the copies made in full, none
        if a cut abandoned them; otherwise stops at once and gives none. */
    std::vector<EarlyCopy> finish (bool useCopies);

private:
    void walkLocalHeaders();
    bool waitFor (juce::int64 end);
    bool read (unsigned char* into, size_t size, juce::int64 position);
    bool copyEntry (juce::int64 dataOffset, juce::int64 size);
    bool hasRoomFor (juce::int64 size);

    const int package;
    const juce::int64 packageSize;
    const juce::File sideFolder;

    std::mutex lock;
    std::condition_variable changed;
    juce::int64 written = 0;   // bytes of the package final so far
    juce::int64 touched = 0;   // the end of the furthest read
    bool finishing = false, abandoned = false;

    std::vector<EarlyCopy> copies;
    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE (EarlyUnpack)
};

/** For each entry of the checked archive, the early copy that holds exactly
    its bytes, or one without a file. When any copy matches no stored entry
    of the archive at its place, size and checksum, the package was not read
    the way the check read it, and no copy is used. */
std::vector<EarlyCopy> copiesFor (const CheckedArchive& checked, const std::vector<EarlyCopy>& copies);
