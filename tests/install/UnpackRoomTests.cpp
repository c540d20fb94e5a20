#include "install/UnpackRoom.h"

#include <gtest/gtest.h>

#include <limits>

TEST (install, anUnpackNeedsRoomForItsTotalAndAMargin)
{
    constexpr juce::int64 mebibyte = 1 << 20;
    const struct { juce::int64 unpacked; juce::int64 free; juce::String message; } cases[] {
        { 10 * mebibyte, 74 * mebibyte, {} },
        { 10 * mebibyte, 73 * mebibyte,
          "there isn't room on the disk to unpack it: it needs 74.0 MB free, 1.0 MB more than there is. Make room and try again." },
        { 2000 * mebibyte, 2100 * mebibyte, {} },
        { 2000 * mebibyte, 2099 * mebibyte,
          "there isn't room on the disk to unpack it: it needs 2.1 GB free, 1.0 MB more than there is. Make room and try again." },
        { 1, 0, "there isn't room on the disk to unpack it: it needs 64.0 MB free, 64.0 MB more than there is. Make room and try again." },
        { std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::int64>::max(), {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (checkRoomToUnpack (c.unpacked, c.free).getErrorMessage(), c.message) << c.unpacked << " " << c.free;
}
