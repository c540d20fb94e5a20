#include "controller/UpdateAll.h"

void UpdateAll::begin (const juce::Array<Product>& products)
{
    waiting.clear();
    current.clear();

    for (const auto& product : products)
        waiting.add (product.id);
}

std::optional<juce::String> UpdateAll::next()
{
    if (current.isNotEmpty() || waiting.isEmpty())
        return std::nullopt;

    current = waiting[0];
    waiting.remove (0);
    return current;
}

void UpdateAll::finished (const juce::String& productId)
{
    if (isCurrent (productId))
        current.clear();
}

void UpdateAll::stop()
{
    waiting.clear();
}
