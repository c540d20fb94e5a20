#include "install/PlainName.h"

bool isPlainName (const juce::String& name)
{
    return name.isNotEmpty()
        && name != "."
        && name != ".."
        && ! name.containsAnyOf ("/\\:");
}

bool hasPlainNames (const Product& product)
{
    return isPlainName (product.id) && isPlainName (product.bundleName);
}

juce::String unsafeNamesMessage (const Product& product)
{
    return "The catalog gives " + product.name + " a file name that isn't safe to use, so nothing was changed.";
}
