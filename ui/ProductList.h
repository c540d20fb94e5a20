#pragma once

#include "catalog/Product.h"
#include "ui/ProductRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The scrolling list of product rows. It is rebuilt from scratch for every
    change, except while an install runs: then the rebuild is held off, and
    posted once the last install has ended. The focused control and the
    scroll position are carried over into the new rows. */
class ProductList final : public juce::Viewport
{
public:
    ProductList();

    /** Builds the row of one product (already completed with its installed
        copy), with its callbacks. */
    std::function<std::unique_ptr<ProductRow> (const Product&)> makeRow;

    /** Called after every rebuild, held off or not. */
    std::function<void()> onRebuilt;

    /** Called when the first install starts and when the last one ends;
        isBusy() tells which. */
    std::function<void()> onBusyChanged;

    /** Shows these products, now or once no install runs. */
    void show (juce::Array<Product> products);

    /** A product's install started, moved on or ended; anyRunning tells
        whether any install runs now. */
    void installChanged (const juce::String& productId, bool anyRunning);

    /** "Update all" started, moved on or ended: every row shows again
        whether it waits its turn. */
    void queueChanged();

    bool isBusy() const noexcept                { return busy; }
    bool isRebuildPending() const noexcept      { return rebuildPending; }
    bool isEmpty() const noexcept               { return rows.isEmpty(); }

    /** The products as the rows show them, with their installed copies. */
    juce::Array<Product> productsShown() const;

    /** The row of this product, or nullptr when it is not listed. */
    ProductRow* rowFor (const juce::String& productId) const;

    void resized() override;

private:
    friend struct MainComponentProbe;

    void rebuild();
    void layOutRows();

    juce::Array<Product> shown;
    juce::Component list;
    juce::OwnedArray<ProductRow> rows;
    bool busy = false;
    bool rebuildPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductList)
};
