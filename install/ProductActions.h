#pragma once

#include "catalog/Product.h"
#include "install/Note.h"

#include <optional>

/** The two short actions on a product that run at once on the message thread. */
namespace ProductActions
{
    /** Moves the product's bundles, under its earlier names and then its
        current one, to the Trash, and says how that went. Refused while an
        install of the product runs, here or in another program. */
    Note uninstall (const Product& product);

    /** Why an uninstall that was asked for did not run. */
    extern const char* const uninstallNotListed;
    extern const char* const uninstallWhileBusy;

    /** Opens the product's standalone app, or its app under an earlier name.
        Returns a note only when that did not work. */
    std::optional<Note> openApp (const Product& product);
}
