#include "install/UnpackRoom.h"

#include <limits>

namespace
{
    // Room left beside an unpack, so that it does not fill the disk for
    // everything else: a twentieth more, and never less than 64 MiB.
    juce::int64 withMargin (juce::int64 bytes)
    {
        constexpr auto smallestMargin = juce::int64 (64) << 20;
        const auto margin = juce::jmax (smallestMargin, bytes / 20);
        return bytes > std::numeric_limits<juce::int64>::max() - margin ? std::numeric_limits<juce::int64>::max()
                                                                       : bytes + margin;
    }
}

juce::Result checkRoomToUnpack (juce::int64 unpackedBytes, juce::int64 freeBytes)
{
    const auto needed = withMargin (unpackedBytes);

    if (freeBytes >= needed)
        return juce::Result::ok();

    return juce::Result::fail ("there isn't room on the disk to unpack it: it needs "
                               + juce::File::descriptionOfSizeInBytes (needed) + " free, "
                               + juce::File::descriptionOfSizeInBytes (needed - juce::jmax (juce::int64 (0), freeBytes))
                               + " more than there is. Make room and try again.");
}

juce::Result checkRoomToUnpack (juce::int64 unpackedBytes, const juce::File& folder)
{
    return checkRoomToUnpack (unpackedBytes, folder.getBytesFreeOnVolume());
}
