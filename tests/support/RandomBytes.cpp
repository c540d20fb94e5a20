#include "support/RandomBytes.h"

#include <random>

void writeRandomBytes (const juce::File& file, juce::int64 bytes, juce::int64 seed)
{
    juce::FileOutputStream out (file, 1 << 20);
    juce::Random random (seed);
    std::vector<juce::int64> block (1 << 17);
    const auto blockBytes = static_cast<juce::int64> (block.size() * sizeof (juce::int64));

    for (juce::int64 written = 0; written < bytes; written += blockBytes)
    {
        for (auto& value : block)
            value = random.nextInt64();

        out.write (block.data(), static_cast<size_t> (blockBytes));
    }
}

std::vector<unsigned char> randomBytes (size_t count, unsigned seed)
{
    std::mt19937 random (seed);
    std::vector<unsigned char> bytes (count);

    for (auto& byte : bytes)
        byte = static_cast<unsigned char> (random());

    return bytes;
}
