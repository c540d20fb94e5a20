#include "cli/ProductChoice.h"
#include "cli/NearestWord.h"
#include "common/EscapedText.h"

namespace
{
    juce::String unknownIdText (const juce::String& id, const juce::Array<Product>& catalog)
    {
        juce::StringArray ids;

        for (const auto& product : catalog)
            ids.add (product.id);

        return "No product with the id \"" + escapedText (id) + "\"." + escapedText (didYouMean (id, ids));
    }
}

std::optional<juce::Array<Product>> productsWithIds (const juce::Array<Product>& catalog, const juce::StringArray& ids,
                                                     Console& console)
{
    juce::Array<Product> chosen;
    juce::StringArray problems;

    for (const auto& id : ids)
    {
        const auto* found = std::find_if (catalog.begin(), catalog.end(),
                                          [&id] (const Product& product) { return product.id.equalsIgnoreCase (id); });

        if (found == catalog.end())
            problems.add (unknownIdText (id, catalog));
        else if (std::none_of (chosen.begin(), chosen.end(), [found] (const Product& p) { return p.id == found->id; }))
            chosen.add (*found);
    }

    if (problems.isEmpty())
        return chosen;

    console.err << problems.joinIntoString ("\n") << "\n`quenlor-plugins list` shows the ids." << std::endl;
    return std::nullopt;
}
