#pragma once

#include <juce_core/juce_core.h>

/** Reads a ZIP archive's central directory and refuses, before anything is
    unpacked, an archive that would write outside the folder it is unpacked
    into or that declares an absurd unpacked size:
    - entries with an absolute path or a ".." component;
    - entries that lie below a symbolic link of the archive (written through it);
    - symbolic links that, followed through the archive's other links, lead
      out of their own bundle (or, at the top, out of the archive), use an
      absolute target, or go round in a loop;
    - a declared unpacked total above 1 GiB that is also more than 100 times
      the archive's own size.
    The failure message is the reason, worded to follow "Couldn't unpack the
    download: ". */
juce::Result checkArchive (const juce::File& archive);

/** The same check, also giving the unpacked total that the archive declares. */
juce::Result checkArchive (const juce::File& archive, juce::int64& declaredTotal);
