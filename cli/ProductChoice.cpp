#include "cli/ProductChoice.h"
#include "cli/NearestWord.h"
#include "common/EscapedText.h"

ChosenProducts productsWithIds (const juce::Array<Product>& catalog, const juce::StringArray& ids)
{
    ChosenProducts chosen;
    juce::StringArray known, unknown;

    for (const auto& product : catalog)
        known.add (product.id);

    for (const auto& id : ids)
    {
        const auto* found = std::find_if (catalog.begin(), catalog.end(),
                                          [&id] (const Product& product) { return product.id.equalsIgnoreCase (id); });

        if (found == catalog.end())
            unknown.add (id);
        else if (std::none_of (chosen.products.begin(), chosen.products.end(), [found] (const Product& p) { return p.id == found->id; }))
            chosen.products.add (*found);
    }

    if (! unknown.isEmpty())
        chosen.problem = unknownIdsProblem (unknown, known);

    return chosen;
}

juce::String unknownIdsProblem (const juce::StringArray& unknown, const juce::StringArray& known)
{
    juce::StringArray lines;

    for (const auto& id : unknown)
        lines.add ("No product with the id \"" + escapedText (id) + "\"." + escapedText (didYouMean (id, known)));

    return lines.joinIntoString ("\n") + "\n`quenlor-plugins list` shows the ids.";
}
