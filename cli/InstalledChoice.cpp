#include "cli/InstalledChoice.h"
#include "cli/JsonCodes.h"
#include "storage/KnownProducts.h"

namespace
{
    // What the last product list held and what is installed: an id beyond
    // both is a slip of the keyboard, not a product that happens to be absent.
    juce::StringArray knownIds (const juce::Array<Product>& installed)
    {
        juce::StringArray ids;

        if (const auto known = KnownProducts::read())
            ids = known->ids;

        for (const auto& product : installed)
            ids.addIfNotAlreadyThere (product.id);

        return ids;
    }

    juce::StringArray unknownAmong (const juce::StringArray& ids, const juce::StringArray& known)
    {
        juce::StringArray unknown;

        for (const auto& id : ids)
            if (! known.contains (id, true))
                unknown.add (id);

        return unknown;
    }
}

ChosenProducts installedWithIds (const juce::Array<Product>& installed, const juce::StringArray& ids, Outcomes& outcomes,
                                 const juce::String& nothingToDo, bool& allFound)
{
    allFound = true;

    if (ids.isEmpty())
        return { installed, {} };

    const auto known = knownIds (installed);

    if (const auto unknown = unknownAmong (ids, known); ! unknown.isEmpty())
        return { {}, unknownIdsProblem (unknown, known) };

    ChosenProducts chosen;

    for (const auto& id : ids)
    {
        const auto* found = std::find_if (installed.begin(), installed.end(),
                                          [&id] (const Product& product) { return product.id.equalsIgnoreCase (id); });

        if (found == installed.end())
        {
            Product named;
            named.id = named.name = id;
            outcomes.add (named, JsonCodes::notInstalled, false, "Not installed, so there was nothing to " + nothingToDo + ".");
            allFound = false;
        }
        else if (std::none_of (chosen.products.begin(), chosen.products.end(), [found] (const Product& p) { return p.id == found->id; }))
        {
            chosen.products.add (*found);
        }
    }

    return chosen;
}
