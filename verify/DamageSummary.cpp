#include "verify/DamageSummary.h"
#include "common/EscapedText.h"

namespace
{
    // The first count names what is counted: "2 files missing, 1 changed".
    juce::String counts (const CopyCheckResult& found)
    {
        juce::StringArray parts;

        for (const auto& [files, word] : { std::pair { &found.missing, "missing" },
                                           std::pair { &found.changed, "changed" },
                                           std::pair { &found.added, "added" } })
        {
            if (files->isEmpty())
                continue;

            auto part = juce::String (files->size());

            if (parts.isEmpty())
                part << (files->size() == 1 ? " file" : " files");

            parts.add (part + " " + word);
        }

        return parts.joinIntoString (", ");
    }
}

juce::String damageSummary (const CopyCheckResult& found, int namesShown)
{
    juce::StringArray names;
    names.addArray (found.missing);
    names.addArray (found.changed);
    names.addArray (found.added);

    const auto more = juce::jmax (0, names.size() - namesShown);
    names.removeRange (namesShown, more);

    // Anyone who can write into a bundle chooses these names.
    for (auto& name : names)
        name = escapedText (name);

    auto text = counts (found) + ": " + names.joinIntoString (", ");

    if (more > 0)
        text << " and " << more << " more";

    return text + ".";
}
