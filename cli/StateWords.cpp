#include "cli/StateWords.h"
#include "cli/JsonCodes.h"

namespace
{
    struct StateNames
    {
        const char* words;
        const char* code;
    };

    StateNames namesOf (const Product& product, ListedFrom from)
    {
        if (from == ListedFrom::records)
            return { "installed", JsonCodes::installed };

        switch (stateOf (product))
        {
            case ProductState::notInstalled:     return { "not installed", JsonCodes::notInstalled };
            case ProductState::upToDate:         return { "up to date", JsonCodes::upToDate };
            case ProductState::updateAvailable:  return { "update available", JsonCodes::updateAvailable };
            case ProductState::underEarlierName: return { "installed under an earlier name", JsonCodes::underEarlierName };
        }

        return { "", "" };
    }
}

juce::String stateWords (const Product& product, ListedFrom from)
{
    return namesOf (product, from).words;
}

juce::String stateCode (const Product& product, ListedFrom from)
{
    return namesOf (product, from).code;
}
