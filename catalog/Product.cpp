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

    // A name of dots alone would be read as a step up or in place when the
    // address is tidied on its way out, and so ask for something outside the
    // files folder.
    juce::String escapedFileName (const juce::String& file)
    {
        const auto escaped = juce::URL::addEscapeChars (file, false);
        return escaped.isNotEmpty() && escaped.containsOnly (".") ? escaped.replace (".", "%2E") : escaped;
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
    product.downloadUrl = serverUrl + "/v1/files/" + escapedFileName (entry["file"].toString());
    product.sha256 = entry["sha256"].toString().toLowerCase();
    product.size = static_cast<juce::int64> (entry["size"]);
    product.formerBundles = readFormerBundles (entry["formerBundles"], product.bundleName);
    return product;
}
