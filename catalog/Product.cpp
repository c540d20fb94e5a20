#include "catalog/Product.h"

namespace
{
    bool isAcceptableFormerName (const juce::String& name, const juce::String& bundleName)
    {
        return name.isNotEmpty()
            && name != bundleName
            && ! name.containsAnyOf ("/\\:")
            && ! name.startsWithChar ('.');
    }

    juce::StringArray readFormerBundles (const juce::var& list, const juce::String& bundleName)
    {
        juce::StringArray names;

        if (const auto* items = list.getArray())
        {
            for (const auto& item : *items)
            {
                const auto name = item.toString().trim();

                if (isAcceptableFormerName (name, bundleName))
                    names.add (name);
            }
        }

        return names;
    }
}

Product readProduct (const juce::var& entry, const juce::String& serverUrl)
{
    Product product;
    product.id = entry["id"].toString();
    product.name = entry["name"].toString();
    product.version = entry["version"].toString();
    product.bundleName = entry["bundleName"].toString();
    product.notes = entry["notes"].toString();
    product.downloadUrl = serverUrl + "/v1/files/" + juce::URL::addEscapeChars (entry["file"].toString(), false);
    product.sha256 = entry["sha256"].toString().toLowerCase();
    product.size = static_cast<juce::int64> (entry["size"]);
    product.formerBundles = readFormerBundles (entry["formerBundles"], product.bundleName);
    return product;
}
