#pragma once

#include "install/PackageTree.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** One entry of an archive that has passed checkArchive, as the check read
    it: the unpacker writes exactly this, and what the system's unpacker
    wrote is compared with it, so that nothing is read two ways. */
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
    int mode = 0;               // 0755 or 0644 for a file, by its execute bit; 0755 for a folder
    juce::String linkTarget;    // for a link, the target that was checked
};

/** What checkArchive read of an archive that it passed. */
struct CheckedArchive
{
    std::vector<CheckedEntry> entries;

    /** Every entry, and every folder that the entries lie in, each node
        holding the index of its entry. */
    PackageTree tree;

    /** The bytes the entries declare, with a block for each folder. */
    juce::int64 declaredTotal = 0;

    /** True when the archive carries resource forks or extended attributes
        as AppleDouble files: under __MACOSX, as ditto -c -k --sequesterRsrc
        packs them, or as "._" files beside their owners. Only the system's
        own unpacker puts those back. */
    bool carriesResourceForks() const;

    /** True for a node that the system's unpacker folds into its owner
        rather than writing it out: an AppleDouble file or what lies under
        __MACOSX. */
    bool isResourceFork (int node) const;
};

/** An entry's name as a message quotes it: control characters and escape
    sequences made visible, and a very long name cut short. */
juce::String shownName (const juce::String& name);

/** Reads a ZIP archive's central directory and refuses, before anything is
    unpacked, an archive that would write outside the folder it is unpacked
    into, that different readers could read differently, or that asks for
    unbounded work:
    - end records that disagree, or a directory that the stated count does
      not read exactly to its end;
    - entries whose bytes overlap, or lie outside the archive's data;
    - entries with an absolute path or a ".." component, more than 100
      components or more than 800 bytes, or a control character in the name;
    - two entries that would be one file on the Mac, whose file system
      ignores case and the form of accented letters;
    - entries that lie below a symbolic link of the archive (written through it);
    - symbolic links that, followed through the archive's other links, lead
      out of their own bundle (or, at the top, out of the archive), use an
      absolute target, or go round in a loop;
    - more than 250,000 files and folders, or a declared unpacked total
      above 1 GiB that is also more than 100 times the archive's own size.
    shouldStop, when given, is asked as the check goes; once it says yes the
    check ends with a failure. The failure message is the reason, worded to
    follow "Couldn't unpack the download: ". */
juce::Result checkArchive (const juce::File& archive);

/** The same check, also giving what it read of an archive it passed. */
juce::Result checkArchive (const juce::File& archive, CheckedArchive& checked,
                           const std::function<bool()>& shouldStop = {});
