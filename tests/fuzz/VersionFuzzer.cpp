// Checks that compareVersions is a consistent ordering on arbitrary texts:
// the input is split at line feeds into up to three versions.
#include "common/Utf8Text.h"
#include "common/VersionCompare.h"
#include "fuzz/FuzzTarget.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Versions reach the comparison as text already read safely.
    juce::String text;

    if (! textFromUtf8 (data, size, text))
        return 0;

    juce::StringArray versions;
    versions.addTokens (text, "\n", "");

    while (versions.size() < 3)
        versions.add ({});

    const auto& a = versions[0];
    const auto& b = versions[1];
    const auto& c = versions[2];

    const auto ab = compareVersions (a, b);

    if (ab < -1 || ab > 1)
        std::abort();

    if (compareVersions (a, a) != 0 || compareVersions (b, a) != -ab)
        std::abort();

    if (ab <= 0 && compareVersions (b, c) <= 0 && compareVersions (a, c) > 0)
        std::abort();

    return 0;
}
