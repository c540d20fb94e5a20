#include "cli/InstalledChoice.h"
#include "cli/JsonCodes.h"

juce::Array<Product> installedWithIds (const juce::Array<Product>& installed, const juce::StringArray& ids, Outcomes& outcomes,
                                       const juce::String& nothingToDo, bool& allFound)
{
    allFound = true;

    if (ids.isEmpty())
        return installed;

    juce::Array<Product> chosen;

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
        else if (std::none_of (chosen.begin(), chosen.end(), [found] (const Product& p) { return p.id == found->id; }))
        {
            chosen.add (*found);
        }
    }

    return chosen;
}
