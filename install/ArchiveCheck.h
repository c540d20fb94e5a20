#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One entry of an archive that has passed checkArchive, as the check read
    it: the unpacker writes exactly this, so that the two can never read the
    archive differently. */
struct CheckedEntry
{
    enum class Kind { file, folder, link };

    juce::String name;          // as the archive spells it, for messages
    juce::StringArray path;     // its components, none empty, "." or ".."
    Kind kind = Kind::file;
    int method = 0;             // 0 stored, 8 deflated
    bool encrypted = false;
    juce::int64 dataOffset = 0; // where its bytes start in the archive
    juce::int64 compressedSize = 0;
    juce::int64 size = 0;
    juce::uint32 crc = 0;
    int mode = 0;               // permission bits
    juce::String linkTarget;    // for a link, the target that was checked
};

/** What checkArchive read of an archive that it passed. */
struct CheckedArchive
{
    std::vector<CheckedEntry> entries;
    juce::int64 declaredTotal = 0;

    /** True when the archive carries resource forks or extended attributes
        as AppleDouble files: under __MACOSX, as ditto -c -k --sequesterRsrc
        packs them, or as "._" files beside their owners. Only the system's
        own unpacker puts those back. */
    bool carriesResourceForks() const;
};

/** Reads a ZIP archive's central directory and refuses, before anything is
    unpacked, an archive that would write outside the folder it is unpacked
    into or that declares an absurd unpacked size:
    - entries with an absolute path or a ".." component;
    - entries that lie below a symbolic link of the archive (written through it);
    - symbolic links that, followed through the archive's other links, lead
      out of their own bundle (or, at the top, out of the archive), use an
      absolute target, or go round in a loop;
    - a declared unpacked total above 1 GiB that is also more than 100 times
      the archive's own size;
    - entries whose bytes lie outside the archive.
    The failure message is the reason, worded to follow "Couldn't unpack the
    download: ". */
juce::Result checkArchive (const juce::File& archive);

/** The same check, also giving what it read of an archive it passed. */
juce::Result checkArchive (const juce::File& archive, CheckedArchive& checked);
