#include "cli/NearestWord.h"

#include <vector>

namespace
{
    /** Letters inserted, removed, changed or swapped with a neighbour. */
    int editsBetween (const juce::String& a, const juce::String& b)
    {
        const auto n = (size_t) a.length(), m = (size_t) b.length();
        std::vector<std::vector<int>> d (n + 1, std::vector<int> (m + 1, 0));

        for (size_t i = 0; i <= n; ++i) d[i][0] = (int) i;
        for (size_t j = 0; j <= m; ++j) d[0][j] = (int) j;

        for (size_t i = 1; i <= n; ++i)
        {
            for (size_t j = 1; j <= m; ++j)
            {
                const auto differ = a[(int) i - 1] == b[(int) j - 1] ? 0 : 1;
                d[i][j] = std::min ({ d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + differ });

                if (i > 1 && j > 1 && a[(int) i - 1] == b[(int) j - 2] && a[(int) i - 2] == b[(int) j - 1])
                    d[i][j] = std::min (d[i][j], d[i - 2][j - 2] + 1);
            }
        }

        return d[n][m];
    }
}

std::optional<juce::String> nearestWord (const juce::String& word, const juce::StringArray& candidates)
{
    const auto typed = word.toLowerCase();
    const auto allowed = juce::jmax (2, typed.length() / 3);
    std::optional<juce::String> nearest;
    auto fewest = allowed + 1;

    for (const auto& candidate : candidates)
    {
        // Half the letters changed ("-v" for "-h") is another word, not a slip.
        const auto edits = editsBetween (typed, candidate.toLowerCase());

        if (edits < fewest && edits * 2 < juce::jmax (typed.length(), candidate.length()))
        {
            fewest = edits;
            nearest = candidate;
        }
    }

    return nearest;
}

juce::String didYouMean (const juce::String& word, const juce::StringArray& candidates)
{
    const auto nearest = nearestWord (word, candidates);
    return nearest.has_value() ? " Did you mean \"" + *nearest + "\"?" : juce::String();
}
