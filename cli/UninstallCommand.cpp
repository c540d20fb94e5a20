#include "cli/UninstallCommand.h"
#include "cli/CatalogLoad.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "cli/ProductChoice.h"
#include "cli/ProgressLine.h"
#include "install/InstallJob.h"
#include "install/ProductActions.h"
#include "install/ProductState.h"

#include <string>

namespace
{
    bool confirmed (const Product& product, Console& console)
    {
        console.out << "Uninstall " << product.name << "? This moves its AU, VST3 and standalone app "
                       "(if installed) to the Trash. [y/N] " << std::flush;

        std::string answer;

        if (! std::getline (console.in, answer))
            return false;

        const auto word = juce::String (answer).trim().toLowerCase();
        return word == "y" || word == "yes";
    }

    // An install of the product, in this program or another, holds its work
    // folder's lock: while this holds it instead, none can start. A folder
    // made only for the lock goes with it.
    Note uninstallUnlessInstalling (const Product& product)
    {
        const auto folder = InstallJob::workFolderFor (product.id);
        const auto made = ! folder.exists();
        const WorkFolderLock lock (folder, true);

        if (! lock.isHeld())
            return { false, ProductActions::uninstallWhileBusy };

        const auto note = ProductActions::uninstall (product);

        if (made)
            WorkFolderLock::remove (folder);

        return note;
    }

    /** One product's turn; false when it failed. */
    bool uninstall (const Product& product, const Request& request, Console& console)
    {
        if (! isInstalled (product))
        {
            console.err << ProgressLine::outcome (product.name, "Not installed, so nothing was uninstalled.") << std::endl;
            return false;
        }

        if (! request.yes && ! confirmed (product, console))
        {
            console.out << ProgressLine::outcome (product.name, "Not uninstalled.") << std::endl;
            return true;
        }

        const auto note = uninstallUnlessInstalling (product);
        (note.ok ? console.out : console.err) << ProgressLine::outcome (product.name, note.text) << std::endl;
        return note.ok;
    }
}

int runUninstall (const Request& request, Console& console)
{
    if (! request.yes && ! console.inIsTerminal)
    {
        console.err << "Nothing was uninstalled: without a terminal to ask on, uninstall needs --yes." << std::endl;
        return usageError;
    }

    const auto controller = makeController (request);
    const auto catalog = loadProducts (*controller, console);

    if (! catalog.has_value())
        return catalogFailed;

    const auto products = productsWithIds (*catalog, request.ids, console);

    if (! products.has_value())
        return usageError;

    auto allSucceeded = true;

    for (const auto& product : *products)
    {
        if (Interrupt::requested())
            return someFailed;

        allSucceeded = uninstall (product, request, console) && allSucceeded;
    }

    return allSucceeded ? allDone : someFailed;
}
