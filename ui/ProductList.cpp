#include "ui/ProductList.h"
#include "install/InstalledState.h"

namespace
{
    constexpr int gap = 12;
    constexpr int scrollBarWidth = 12;
}

ProductList::ProductList()
{
    setViewedComponent (&list, false);
    setScrollBarsShown (true, false);
    setScrollBarThickness (scrollBarWidth);

    // Tab goes from row to row, and each row scrolls itself into view.
    setWantsKeyboardFocus (false);
}

void ProductList::show (juce::Array<Product> products)
{
    shown = std::move (products);

    if (busy)
    {
        rebuildPending = true;
        return;
    }

    rebuild();
}

void ProductList::rebuild()
{
    rebuildPending = false;

    // What the user was at: the focused control of a product, and how far down the list was.
    const auto scroll = getViewPosition();
    juce::String focusedProduct, focusedControl;

    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
    {
        for (auto* row : rows)
        {
            if (row->isParentOf (focused))
            {
                focusedProduct = row->getProduct().id;
                focusedControl = focused->getComponentID();
            }
        }
    }

    rows.clear (true);

    for (const auto& catalogProduct : shown)
    {
        auto product = catalogProduct;
        detectInstalledCopy (product);

        list.addAndMakeVisible (rows.add (makeRow (product).release()));
    }

    layOutRows();
    setViewPosition (scroll);

    if (focusedControl.isNotEmpty())
        if (auto* row = rowFor (focusedProduct))
            if (auto* control = row->findChildWithID (focusedControl); control != nullptr && control->isShowing())
                control->grabKeyboardFocus();

    if (onRebuilt)
        onRebuilt();
}

void ProductList::installChanged (const juce::String& productId, bool anyRunning)
{
    if (auto* row = rowFor (productId))
        row->installChanged();

    if (busy == anyRunning)
        return;

    busy = anyRunning;

    if (onBusyChanged)
        onBusyChanged();

    if (! busy && rebuildPending)
    {
        // Posted, never run inside the report: the rebuild deletes every row,
        // and the report may have come through one.
        juce::Component::SafePointer<ProductList> safeThis (this);
        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis != nullptr && ! safeThis->busy && safeThis->rebuildPending)
                safeThis->rebuild();
        });
    }
}

void ProductList::queueChanged()
{
    for (auto* row : rows)
        row->installChanged();
}

juce::Array<Product> ProductList::productsShown() const
{
    juce::Array<Product> products;

    for (auto* row : rows)
        products.add (row->getProduct());

    return products;
}

ProductRow* ProductList::rowFor (const juce::String& productId) const
{
    for (auto* row : rows)
        if (row->getProduct().id == productId)
            return row;

    return nullptr;
}

void ProductList::resized()
{
    juce::Viewport::resized();
    layOutRows();
}

void ProductList::layOutRows()
{
    const auto width = getWidth() - scrollBarWidth;
    auto y = 0;

    for (auto* row : rows)
    {
        const auto height = row->hasLowerSection() ? 148 : 112;
        row->setBounds (0, y, width, height);
        y += height + gap;
    }

    list.setSize (width, juce::jmax (y, gap) - gap);
}
