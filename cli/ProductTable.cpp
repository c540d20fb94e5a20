#include "cli/ProductTable.h"
#include "cli/StateWords.h"
#include "common/EscapedText.h"

#include <numeric>

namespace
{
    /** The table's words: in full, or compact where a narrow terminal
        would otherwise wrap its lines. */
    struct Wording
    {
        juce::StringArray headings;
        juce::String formatsOpen, formatsSeparator, formatsClose;
        bool shortStates;
    };

    const Wording full { { "ID", "NAME", "VERSION", "INSTALLED", "STATE" }, " (", ", ", ")", false };
    const Wording compact { { "ID", "NAME", "LATEST", "HAVE", "STATE" }, " ", ",", "", true };

    constexpr int nameColumn = 1;
    constexpr int fewestNameCharacters = 8;

    juce::String installedText (const Product& product, const Wording& wording)
    {
        if (! isInstalled (product))
            return "-";

        return product.installedVersion + wording.formatsOpen
               + product.installedFormats.joinIntoString (wording.formatsSeparator) + wording.formatsClose;
    }

    juce::String stateText (const Product& product, ListedFrom from, const Wording& wording)
    {
        const auto words = stateWords (product, from);
        return wording.shortStates && words == "installed under an earlier name" ? juce::String ("under an old name") : words;
    }

    std::vector<juce::StringArray> cellsOf (const juce::Array<Product>& products, ListedFrom from, const Wording& wording)
    {
        std::vector<juce::StringArray> lines { wording.headings };

        for (const auto& product : products)
            lines.push_back ({ escapedText (product.id), escapedText (product.name), escapedText (product.version),
                               escapedText (installedText (product, wording)), stateText (product, from, wording) });

        return lines;
    }

    std::vector<int> columnWidths (const std::vector<juce::StringArray>& lines)
    {
        std::vector<int> widths (5, 0);

        for (const auto& cells : lines)
            for (int column = 0; column < 5; ++column)
                widths[(size_t) column] = juce::jmax (widths[(size_t) column], cells[column].length());

        return widths;
    }

    int lineWidth (const std::vector<int>& widths)
    {
        return std::accumulate (widths.begin(), widths.end(), 0) + 2 * ((int) widths.size() - 1);
    }

    juce::String shortened (const juce::String& text, int width)
    {
        return text.length() <= width ? text : text.substring (0, width - 1).trimEnd() + juce::String::fromUTF8 ("\xe2\x80\xa6");
    }

    // Padded by characters, not bytes, so that names beyond ASCII line up.
    juce::String padded (const juce::String& text, int width)
    {
        return text + juce::String::repeatedString (" ", juce::jmax (width - text.length(), 0));
    }

    juce::String tableOf (const std::vector<juce::StringArray>& lines, const std::vector<int>& widths)
    {
        juce::String table;

        for (const auto& cells : lines)
        {
            juce::String line;

            for (int column = 0; column < 4; ++column)
                line << padded (shortened (cells[column], widths[(size_t) column]), widths[(size_t) column]) << "  ";

            table << line << cells[4] << "\n";
        }

        return table;
    }
}

namespace
{
    /** For a terminal too narrow for any table: each product on lines of its
        own, its id and name, its versions, its state, each cut to the width. */
    juce::String stackedList (const juce::Array<Product>& products, ListedFrom from, int width)
    {
        juce::String list;

        for (const auto& product : products)
        {
            const auto have = isInstalled (product) ? ", have " + installedText (product, compact) : juce::String();

            for (const auto& line : { product.id + "  " + product.name, "  latest " + product.version + have,
                                      "  " + stateText (product, from, compact) })
                list << shortened (line, juce::jmax (width, 2)) << "\n";
        }

        return list;
    }
}

juce::String productTable (const juce::Array<Product>& products, ListedFrom from, int width)
{
    if (const auto lines = cellsOf (products, from, full); lineWidth (columnWidths (lines)) <= width)
        return tableOf (lines, columnWidths (lines));

    const auto lines = cellsOf (products, from, compact);
    auto widths = columnWidths (lines);
    const auto overflow = lineWidth (widths) - width;

    if (overflow > 0)
        widths[nameColumn] = juce::jmax (fewestNameCharacters, widths[nameColumn] - overflow);

    if (lineWidth (widths) > width)
        return stackedList (products, from, width);

    return tableOf (lines, widths);
}
