#include "cli/ProductChoice.h"

std::optional<juce::Array<Product>> productsWithIds (const juce::Array<Product>& catalog, const juce::StringArray& ids,
                                                     Console& console)
{
    juce::Array<Product> chosen;
    juce::StringArray unknown;

    for (const auto& id : ids)
    {
        const auto* found = std::find_if (catalog.begin(), catalog.end(), [&id] (const Product& product) { return product.id == id; });

        if (found == catalog.end())
            unknown.add (id);
        else
            chosen.add (*found);
    }

    if (unknown.isEmpty())
        return chosen;

    console.err << "No product with the id " << unknown.joinIntoString (", ")
                << " in the product list. `quenlor-plugins list` shows the ids." << std::endl;
    return std::nullopt;
}
