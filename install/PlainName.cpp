#include "install/PlainName.h"

namespace
{
    // Line feeds, tabs and the other control characters would split a name
    // in any list of names, and mean nothing in a file name.
    bool hasControlCharacter (const juce::String& name)
    {
        for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p < 0x20 || *p == 0x7f)
                return true;

        return false;
    }
}

bool isPlainName (const juce::String& name)
{
    return name.isNotEmpty()
        && name != "."
        && name != ".."
        && ! name.containsAnyOf ("/\\:")
        && ! hasControlCharacter (name);
}

bool hasPlainNames (const Product& product)
{
    return isPlainName (product.id) && isPlainName (product.bundleName);
}

juce::String unsafeNamesMessage (const Product& product)
{
    return "The catalog gives " + product.name + " a file name that isn't safe to use, so nothing was changed.";
}
