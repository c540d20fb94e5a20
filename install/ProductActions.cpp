#include "install/ProductActions.h"
#include "install/Locations.h"
#include "install/PlainName.h"
#include "platform/Platform.h"

namespace ProductActions
{
Note uninstall (const Product& product)
{
    if (! hasPlainNames (product))
        return { false, unsafeNamesMessage (product) };

    auto items = Locations::former (product);
    items.addArray ({ Locations::au (product), Locations::vst3 (product), Locations::app (product) });

    juce::StringArray notMoved;

    for (const auto& item : items)
        if (item.exists() && ! Platform::moveToTrash (item))
            notMoved.add (item.getFileName());

    if (! notMoved.isEmpty())
        return { false, "Couldn't remove " + notMoved.joinIntoString (", ") + ". Is it open?" };

    return { true, "Uninstalled (moved to the Trash)." };
}

std::optional<Note> openApp (const Product& product)
{
    if (! hasPlainNames (product))
        return Note { false, unsafeNamesMessage (product) };

    auto app = Locations::app (product);

    if (! app.isDirectory())
        for (const auto& former : Locations::former (product))
            if (former.hasFileExtension ("app"))
            {
                app = former;
                break;
            }

    if (app.isDirectory() && Platform::openBundle (app))
        return std::nullopt;

    return Note { false, "Couldn't open the " + product.name + " app. Try Update, or open it from your Applications folder." };
}
}
