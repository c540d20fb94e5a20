#include "catalog/Product.h"

#include <cmath>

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

    // Converting a number beyond the 64-bit range to an integer is
    // undefined, so such a size is read as unknown.
    juce::int64 readSize (const juce::var& size)
    {
        if (! size.isDouble())
            return static_cast<juce::int64> (size);

        const auto value = static_cast<double> (size);
        const auto limit = std::ldexp (1.0, 63);
        return value > -limit && value < limit ? static_cast<juce::int64> (value) : 0;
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
    product.size = readSize (entry["size"]);
    product.formerBundles = readFormerBundles (entry["formerBundles"], product.bundleName);
    return product;
}
