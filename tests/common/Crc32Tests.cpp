#include "common/Crc32.h"
#include "support/RandomBytes.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace
{
    std::uint32_t zlibCrc (std::uint32_t crc, const unsigned char* data, size_t size)
    {
        return static_cast<std::uint32_t> (::crc32 (crc, data, static_cast<uInt> (size)));
    }
}

TEST (Crc32, AgreesWithZlibAtEveryLengthAndAlignmentAroundItsBlocks)
{
    const auto bytes = randomBytes (1024, 1);

    for (size_t offset : { 0u, 1u, 7u, 15u })
        for (size_t size = 0; size <= 300; ++size)
            for (std::uint32_t start : { 0u, 0xffffffffu, 0x1234abcdu })
                ASSERT_EQ (crc32Of (start, bytes.data() + offset, size), zlibCrc (start, bytes.data() + offset, size))
                    << "offset " << offset << ", size " << size << ", from " << start;
}

TEST (Crc32, KnownValuesAndLargeInputsMatch)
{
    EXPECT_EQ (crc32Of (0, "123456789", 9), 0xcbf43926u);
    EXPECT_EQ (crc32Of (0, "", 0), 0u);

    const std::vector<unsigned char> zeros (1 << 20, 0), ones (1 << 20, 0xff);
    EXPECT_EQ (crc32Of (0, zeros.data(), zeros.size()), zlibCrc (0, zeros.data(), zeros.size()));
    EXPECT_EQ (crc32Of (0, ones.data(), ones.size()), zlibCrc (0, ones.data(), ones.size()));

    const auto bytes = randomBytes ((8 << 20) + 37, 2);
    EXPECT_EQ (crc32Of (0, bytes.data(), bytes.size()), zlibCrc (0, bytes.data(), bytes.size()));
}

TEST (Crc32, ContinuesAcrossPiecesOfAnySize)
{
    const auto bytes = randomBytes (100000, 3);
    const auto whole = zlibCrc (0, bytes.data(), bytes.size());

    for (size_t piece : { 1u, 63u, 64u, 65u, 4096u, 33333u })
    {
        std::uint32_t crc = 0;

        for (size_t at = 0; at < bytes.size(); at += piece)
            crc = crc32Of (crc, bytes.data() + at, std::min (piece, bytes.size() - at));

        EXPECT_EQ (crc, whole) << "pieces of " << piece;
    }
}
