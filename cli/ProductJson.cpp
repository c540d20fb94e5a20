#include "cli/ProductJson.h"
#include "cli/JsonText.h"
#include "cli/StateWords.h"

namespace
{
    juce::String formatsJson (const juce::StringArray& formats)
    {
        juce::StringArray quoted;

        for (const auto& format : formats)
            quoted.add (jsonQuoted (format));

        return "[" + quoted.joinIntoString (", ") + "]";
    }

    // A record also has what a row of the list leaves out.
    juce::String detailsJson (const Product& product)
    {
        return "      \"size\": " + juce::String (product.size) + ",\n"
             + "      \"notes\": " + jsonQuoted (product.notes) + ",\n";
    }

    juce::String productJson (const Product& product, ListedFrom from, bool withDetails)
    {
        const auto installed = isInstalled (product) ? jsonQuoted (product.installedVersion) : juce::String ("null");

        return juce::String ("    {\n")
             + "      \"id\": " + jsonQuoted (product.id) + ",\n"
             + "      \"name\": " + jsonQuoted (product.name) + ",\n"
             + "      \"version\": " + jsonQuoted (product.version) + ",\n"
             + "      \"installedVersion\": " + installed + ",\n"
             + "      \"formats\": " + formatsJson (product.installedFormats) + ",\n"
             + (withDetails ? detailsJson (product) : juce::String())
             + "      \"state\": " + jsonQuoted (stateWords (product, from)) + ",\n"
             + "      \"stateCode\": " + jsonQuoted (stateCode (product, from)) + "\n"
             + "    }";
    }
}

juce::String productListJson (const juce::String& channel, const juce::Array<Product>& products, ListedFrom from,
                              bool withDetails)
{
    juce::StringArray entries;

    for (const auto& product : products)
        entries.add (productJson (product, from, withDetails));

    const auto list = entries.isEmpty() ? juce::String ("[]")
                                        : "[\n" + entries.joinIntoString (",\n") + "\n  ]";

    return "{\n  \"schemaVersion\": 1,\n  \"channel\": " + jsonQuoted (channel) + ",\n  \"products\": " + list + "\n}\n";
}
