#include "cli/StateWords.h"

juce::String stateWords (ProductState state)
{
    switch (state)
    {
        case ProductState::notInstalled:     return "not installed";
        case ProductState::upToDate:         return "up to date";
        case ProductState::updateAvailable:  return "update available";
        case ProductState::underEarlierName: return "installed under an earlier name";
    }

    return {};
}
