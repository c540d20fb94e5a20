#include "install/PlainName.h"
#include "common/EscapedText.h"

bool isPlainName (const juce::String& name)
{
    return name.isNotEmpty()
        && name != "."
        && name != ".."
        && ! name.containsAnyOf ("/\\:")
        // Line feeds, tabs and the other control characters would split a
        // name in any list of names, and mean nothing in a file name.
        && ! hasControlCharacter (name);
}

bool hasPlainNames (const Product& product)
{
    return isPlainName (product.id) && isPlainName (product.bundleName);
}

juce::String unsafeNamesMessage (const Product& product)
{
    return "The catalog gives " + escapedText (product.name) + " a file name that isn't safe to use, so nothing was changed.";
}
