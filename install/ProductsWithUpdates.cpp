#include "install/ProductsWithUpdates.h"
#include "install/ProductState.h"

juce::Array<Product> productsWithUpdates (const juce::Array<Product>& catalog)
{
    juce::Array<Product> products;

    for (const auto& product : catalog)
        if (isInstalled (product) && offeredAction (product) != ProductAction::none)
            products.add (product);

    return products;
}
