#include "cli/StateWords.h"

juce::String stateWords (const Product& product, ListedFrom from)
{
    if (from == ListedFrom::records)
        return "installed";

    switch (stateOf (product))
    {
        case ProductState::notInstalled:     return "not installed";
        case ProductState::upToDate:         return "up to date";
        case ProductState::updateAvailable:  return "update available";
        case ProductState::underEarlierName: return "installed under an earlier name";
    }

    return {};
}
