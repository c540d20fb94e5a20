#include "cli/SafeProducts.h"
#include "cli/JsonCodes.h"
#include "install/PlainName.h"

juce::Array<Product> withSafeNames (const juce::Array<Product>& products, Outcomes& outcomes, bool& allSafe)
{
    juce::Array<Product> safe;

    for (const auto& product : products)
    {
        if (hasPlainNames (product))
        {
            safe.add (product);
            continue;
        }

        outcomes.add (product, JsonCodes::failed, false, unsafeNamesMessage (product));
        allSafe = false;
    }

    return safe;
}
