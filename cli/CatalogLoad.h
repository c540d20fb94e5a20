#pragma once

#include "catalog/CatalogResult.h"
#include "cli/Console.h"
#include "cli/Request.h"
#include "controller/ManagerController.h"

#include <memory>
#include <optional>

/** The manager's controller as a command uses it: the stored session, and the
    asked channel or else the one the user chose last. */
std::unique_ptr<ManagerController> makeController (const Request& request);

/** Loads the controller's catalog, with its checks, as the window does, and
    fills in each product's installed copy; notes on standard error when the
    window shows another list than this run. When that fails (or Ctrl-C
    stops it), nothing is returned: catalogProblem() says why. */
std::optional<juce::Array<Product>> loadProducts (ManagerController& controller, const Request& request, Console& console);

/** The same for the folder of installers that --from names: its catalog,
    read from the disk and checked as the online one is, and every product of
    it, each to be taken from the folder's package. No request leaves the
    machine. */
std::optional<juce::Array<Product>> loadFolderProducts (ManagerController& controller, const Request& request, Console& console);

/** Why the catalog didn't load, in the program's words: its message, with
    the channel and where it was chosen when that is beta, or the option
    that reads the other channel of a folder. */
juce::String catalogProblem (const ManagerController& controller, const Request& request);

/** Ends a command whose catalog didn't load: Ctrl-C's message, or the
    catalog's with exit code 3, as failedBeforeAnyProduct() tells them. */
int catalogNotLoaded (const ManagerController& controller, const Request& request, Console& console);
