#include "IconFamily.h"

namespace IconFamily
{
namespace
{
    void appendBigEndian (juce::MemoryOutputStream& out, juce::uint32 value)
    {
        out.writeIntBigEndian (static_cast<int> (value));
    }
}

// The types Apple's iconutil writes for an iconset with 16, 32, 128, 256
// and 512 points at 1x and 2x.
const std::vector<Entry>& entries()
{
    static const std::vector<Entry> all {
        { "icp4", 16 }, { "ic11", 32 },
        { "icp5", 32 }, { "ic12", 64 },
        { "ic07", 128 }, { "ic13", 256 },
        { "ic08", 256 }, { "ic14", 512 },
        { "ic09", 512 }, { "ic10", 1024 },
    };
    return all;
}

juce::MemoryBlock write (const std::vector<std::pair<const char*, juce::MemoryBlock>>& images)
{
    constexpr juce::uint32 headerBytes = 8;
    auto total = headerBytes;

    for (const auto& image : images)
        total += headerBytes + static_cast<juce::uint32> (image.second.getSize());

    juce::MemoryOutputStream out;
    out.write ("icns", 4);
    appendBigEndian (out, total);

    for (const auto& [type, png] : images)
    {
        out.write (type, 4);
        appendBigEndian (out, headerBytes + static_cast<juce::uint32> (png.getSize()));
        out.write (png.getData(), png.getSize());
    }

    return out.getMemoryBlock();
}
}
