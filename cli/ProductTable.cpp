#include "cli/ProductTable.h"
#include "cli/StateWords.h"

namespace
{
    juce::String installedText (const Product& product)
    {
        if (! isInstalled (product))
            return "-";

        return product.installedVersion + " (" + product.installedFormats.joinIntoString (", ") + ")";
    }

    juce::StringArray cellsOf (const Product& product, ListedFrom from)
    {
        return { product.id, product.name, product.version, installedText (product), stateWords (product, from) };
    }

    // Padded by characters, not bytes, so that names beyond ASCII line up.
    juce::String padded (const juce::String& text, int width)
    {
        return text + juce::String::repeatedString (" ", juce::jmax (width - text.length(), 0));
    }
}

juce::String productTable (const juce::Array<Product>& products, ListedFrom from)
{
    std::vector<juce::StringArray> lines { { "ID", "NAME", "VERSION", "INSTALLED", "STATE" } };

    for (const auto& product : products)
        lines.push_back (cellsOf (product, from));

    std::vector<int> widths (5, 0);

    for (const auto& cells : lines)
        for (int column = 0; column < 5; ++column)
            widths[(size_t) column] = juce::jmax (widths[(size_t) column], cells[column].length());

    juce::String table;

    for (const auto& cells : lines)
    {
        juce::String line;

        for (int column = 0; column < 4; ++column)
            line << padded (cells[column], widths[(size_t) column]) << "  ";

        table << line << cells[4] << "\n";
    }

    return table;
}
