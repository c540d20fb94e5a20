#pragma once

#include "catalog/Product.h"

#include <optional>

/** Where a run of "Update all" stands: the products still to come, in the
    order they run, and the one running now. It only keeps count; the
    controller chooses the products (productsWithUpdates, as the program's
    `update --all` does) and starts each install. */
class UpdateAll final
{
public:
    /** Starts a run of these products, in this order. */
    void begin (const juce::Array<Product>& products);

    /** Takes the next product to come as the running one; nothing while
        one runs, and nothing when none is left. */
    std::optional<juce::String> next();

    /** The running product's install has ended, or it was passed over. */
    void finished (const juce::String& productId);

    /** Forgets the products still to come; the running one stays running
        until its install has ended. */
    void stop();

    const juce::String& running() const noexcept        { return current; }
    bool isRunning() const noexcept                     { return current.isNotEmpty() || ! waiting.isEmpty(); }
    bool isCurrent (const juce::String& productId) const { return current.isNotEmpty() && current == productId; }

    /** True for a product still to come. */
    bool isWaiting (const juce::String& productId) const { return waiting.contains (productId); }

    /** The products not yet updated: the running one and those to come. */
    int remaining() const noexcept                      { return waiting.size() + (current.isNotEmpty() ? 1 : 0); }

private:
    juce::StringArray waiting;
    juce::String current;
};
