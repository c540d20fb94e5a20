#pragma once

#include <cstddef>
#include <cstdint>

/** The CRC-32 that zip archives carry, continued from `crc` over `size`
    bytes: the same value as zlib's crc32(), but with the processor's own
    instructions where it has them (carry-less multiplication on x86-64,
    the CRC instructions of 64-bit ARM), several times faster on the large
    entries of a package. */
std::uint32_t crc32Of (std::uint32_t crc, const void* data, std::size_t size);
