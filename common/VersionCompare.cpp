#include "common/VersionCompare.h"

#include <climits>
#include <cstdlib>

namespace
{
    // What atoi reads from a part, clamped so that an overlong number stays
    // defined instead of overflowing.
    long long partValue (const juce::String& part)
    {
        const auto value = std::strtoll (part.toRawUTF8(), nullptr, 10);
        return juce::jlimit (static_cast<long long> (INT_MIN), static_cast<long long> (INT_MAX), value);
    }
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    juce::StringArray partsA, partsB;
    partsA.addTokens (a, ".", "");
    partsB.addTokens (b, ".", "");

    for (int i = 0; i < juce::jmax (partsA.size(), partsB.size()); ++i)
    {
        const auto valueA = i < partsA.size() ? partValue (partsA[i]) : 0;
        const auto valueB = i < partsB.size() ? partValue (partsB[i]) : 0;

        if (valueA != valueB)
            return valueA < valueB ? -1 : 1;
    }

    return 0;
}
