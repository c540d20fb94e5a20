#include "cli/ProductRecord.h"

namespace
{
    juce::String field (const juce::String& label, const juce::String& value)
    {
        const auto heading = "  " + (label + ":").paddedRight (' ', 11);
        return heading + value.trim().replace ("\n", "\n" + juce::String::repeatedString (" ", heading.length())) + "\n";
    }

    juce::String versionText (const Product& product)
    {
        return product.size > 0 ? product.version + ", a " + juce::File::descriptionOfSizeInBytes (product.size) + " download"
                                : product.version;
    }

    juce::String installedText (const Product& product)
    {
        if (! isInstalled (product))
            return "no";

        return product.installedFormats.isEmpty() ? product.installedVersion
                                                  : product.installedVersion + " (" + product.installedFormats.joinIntoString (", ") + ")";
    }

    juce::String recordOf (const Product& product, ListedFrom from)
    {
        auto record = product.name + " (" + product.id + ")\n"
                    + field ("Version", versionText (product))
                    + field ("Installed", installedText (product))
                    + field ("State", stateWords (product, from));

        return product.notes.isNotEmpty() ? record + field ("Notes", product.notes) : record;
    }
}

juce::String productRecords (const juce::Array<Product>& products, ListedFrom from)
{
    juce::StringArray records;

    for (const auto& product : products)
        records.add (recordOf (product, from));

    return records.joinIntoString ("\n");
}
