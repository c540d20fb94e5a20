#include "common/Crc32.h"

#include <cstring>
#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #include <cpuid.h>
 #include <immintrin.h>
 #define QUENLOR_CRC_FOLDING 1
#elif defined(__aarch64__) && defined(__ARM_FEATURE_CRC32)
 #include <arm_acle.h>
 #define QUENLOR_CRC_INSTRUCTIONS 1
#endif

namespace
{
#if ! defined(QUENLOR_CRC_INSTRUCTIONS)
    std::uint32_t crcByZlib (std::uint32_t crc, const unsigned char* data, std::size_t size)
    {
        // zlib counts its lengths in unsigned int.
        constexpr std::size_t largestStep = std::size_t (1) << 30;

        for (; size > 0; )
        {
            const auto step = size < largestStep ? size : largestStep;
            crc = static_cast<std::uint32_t> (::crc32 (crc, data, static_cast<uInt> (step)));
            data += step;
            size -= step;
        }

        return crc;
    }
#endif

#if defined(QUENLOR_CRC_FOLDING)
    // Folding by carry-less multiplication (Gopal et al., "Fast CRC
    // Computation for Generic Polynomials Using PCLMULQDQ Instruction",
    // Intel, 2009), in the bit-reflected form that the zip polynomial
    // 0xEDB88320 takes. Each constant is a power of x modulo the polynomial,
    // reflected and shifted as the paper gives them.
    constexpr std::uint64_t foldBy4Low = 0x154442bd4, foldBy4High = 0x1c6e41596;   // x^(4*128+32), x^(4*128-32)
    constexpr std::uint64_t foldBy1Low = 0x1751997d0, foldBy1High = 0x0ccaa009e;   // x^(128+32), x^(128-32)
    constexpr std::uint64_t fold64To32 = 0x163cd6124;                              // x^64
    constexpr std::uint64_t polynomial = 0x1db710641, barrettQuotient = 0x1f7011641;

    constexpr std::size_t laneBytes = 16, lanes = 4, blockBytes = laneBytes * lanes;

    __attribute__((target ("pclmul,sse4.1")))
    __m128i fold (__m128i value, __m128i constants, __m128i next)
    {
        const auto low = _mm_clmulepi64_si128 (value, constants, 0x00);
        const auto high = _mm_clmulepi64_si128 (value, constants, 0x11);
        return _mm_xor_si128 (_mm_xor_si128 (low, high), next);
    }

    __attribute__((target ("pclmul,sse4.1")))
    __m128i load (const unsigned char* at)
    {
        return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (at));
    }

    /** Continues the CRC, as zlib keeps it inverted, over a whole number of
        64-byte blocks, at least one. */
    __attribute__((target ("pclmul,sse4.1")))
    std::uint32_t foldBlocks (std::uint32_t invertedCrc, const unsigned char* data, std::size_t blocks)
    {
        __m128i lane[lanes];

        for (std::size_t i = 0; i < lanes; ++i)
            lane[i] = load (data + i * laneBytes);

        lane[0] = _mm_xor_si128 (lane[0], _mm_cvtsi32_si128 (static_cast<int> (invertedCrc)));

        const auto by4 = _mm_set_epi64x (static_cast<long long> (foldBy4High), static_cast<long long> (foldBy4Low));

        for (std::size_t block = 1; block < blocks; ++block)
        {
            data += blockBytes;

            for (std::size_t i = 0; i < lanes; ++i)
                lane[i] = fold (lane[i], by4, load (data + i * laneBytes));
        }

        const auto by1 = _mm_set_epi64x (static_cast<long long> (foldBy1High), static_cast<long long> (foldBy1Low));
        auto value = lane[0];

        for (std::size_t i = 1; i < lanes; ++i)
            value = fold (value, by1, lane[i]);

        // 128 bits folded to 64, then to 32 with 32 more still to reduce.
        const auto low32 = _mm_setr_epi32 (-1, 0, -1, 0);
        value = _mm_xor_si128 (_mm_srli_si128 (value, 8), _mm_clmulepi64_si128 (value, by1, 0x10));

        const auto by64 = _mm_set_epi64x (0, static_cast<long long> (fold64To32));
        value = _mm_xor_si128 (_mm_srli_si128 (value, 4), _mm_clmulepi64_si128 (_mm_and_si128 (value, low32), by64, 0x00));

        // Barrett reduction to the 32-bit remainder.
        const auto barrett = _mm_set_epi64x (static_cast<long long> (barrettQuotient), static_cast<long long> (polynomial));
        auto quotient = _mm_clmulepi64_si128 (_mm_and_si128 (value, low32), barrett, 0x10);
        quotient = _mm_clmulepi64_si128 (_mm_and_si128 (quotient, low32), barrett, 0x00);
        return static_cast<std::uint32_t> (_mm_extract_epi32 (_mm_xor_si128 (value, quotient), 1));
    }

    bool processorFolds()
    {
        static const bool folds = []
        {
            unsigned a = 0, b = 0, c = 0, d = 0;
            return __get_cpuid (1, &a, &b, &c, &d) != 0 && (c & bit_PCLMUL) != 0 && (c & bit_SSE4_1) != 0;
        }();

        return folds;
    }

    std::uint32_t crcByProcessor (std::uint32_t crc, const unsigned char* data, std::size_t size)
    {
        const auto blocks = size / blockBytes;

        if (blocks == 0 || ! processorFolds())
            return crcByZlib (crc, data, size);

        crc = ~foldBlocks (~crc, data, blocks);
        return crcByZlib (crc, data + blocks * blockBytes, size % blockBytes);
    }
#elif defined(QUENLOR_CRC_INSTRUCTIONS)
    std::uint32_t crcByProcessor (std::uint32_t crc, const unsigned char* data, std::size_t size)
    {
        crc = ~crc;

        for (; size >= sizeof (std::uint64_t); size -= sizeof (std::uint64_t), data += sizeof (std::uint64_t))
        {
            std::uint64_t word;
            std::memcpy (&word, data, sizeof (word));
            crc = __crc32d (crc, word);
        }

        for (; size > 0; --size)
            crc = __crc32b (crc, *data++);

        return ~crc;
    }
#else
    std::uint32_t crcByProcessor (std::uint32_t crc, const unsigned char* data, std::size_t size)
    {
        return crcByZlib (crc, data, size);
    }
#endif
}

std::uint32_t crc32Of (std::uint32_t crc, const void* data, std::size_t size)
{
    return crcByProcessor (crc, static_cast<const unsigned char*> (data), size);
}
