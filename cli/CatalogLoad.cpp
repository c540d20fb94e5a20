#include "cli/CatalogLoad.h"
#include "cli/EarlyFailure.h"
#include "cli/ExitCode.h"
#include "cli/JsonCodes.h"
#include "cli/MessageLoop.h"
#include "cli/ProgramWording.h"
#include "cli/ServerNote.h"
#include "install/OfflineFolder.h"
#include "storage/StoredChannel.h"
#include "storage/StoredSession.h"

std::unique_ptr<ManagerController> makeController (const Request& request)
{
    return std::make_unique<ManagerController> (readSessionToken(), request.channel == "beta" ? "beta" : "public");
}

namespace
{
    // The beta list needs a login that a script may not have: whoever reads
    // the failure must see which list it was, and who chose it.
    juce::String channelNote (const ManagerController& controller, const Request& request)
    {
        if (controller.getChannel() != "beta")
            return {};

        return "\nThat was the beta product list, as " + request.channelOrigin + " asks. `--channel public` uses the public list.";
    }

    // The window's choice never steers a run; whoever sees the window on
    // the other list is told why the program shows this one.
    void noteWindowChannel (const ManagerController& controller, const Request& request, Console& console)
    {
        const auto windowChannel = readChannel();

        if (request.channelOrigin == "--channel" || windowChannel == controller.getChannel())
            return;

        console.err << "The window shows the " << windowChannel << " product list; this uses the " << controller.getChannel()
                    << " one. `--channel " << windowChannel << "` uses the " << windowChannel << " list." << std::endl;
    }

    // A folder made for the other channel says so, with the option that reads it.
    juce::String folderChannelNote (const ManagerController& controller, const Request& request)
    {
        const auto other = controller.getChannel() == "beta" ? juce::String ("public") : juce::String ("beta");

        if (OfflineFolder::catalogFile (request.fromFolder, controller.getChannel()).existsAsFile()
            || ! OfflineFolder::catalogFile (request.fromFolder, other).existsAsFile())
            return {};

        return "\n`--channel " + other + "` uses the " + other + " product list it holds.";
    }

    std::optional<juce::Array<Product>> waitForProducts (ManagerController& controller)
    {
        if (! MessageLoop::runUntil ([&controller] { return ! controller.isCatalogLoading(); })
            || controller.getCatalog().error.isNotEmpty())
            return std::nullopt;

        return controller.productsAsInstalled();
    }
}

std::optional<juce::Array<Product>> loadProducts (ManagerController& controller, const Request& request, Console& console)
{
    noteWindowChannel (controller, request, console);
    controller.loadCatalog();
    return waitForProducts (controller);
}

std::optional<juce::Array<Product>> loadFolderProducts (ManagerController& controller, const Request& request, Console& console)
{
    noteWindowChannel (controller, request, console);
    controller.showFolder (request.fromFolder);
    return waitForProducts (controller);
}

juce::String catalogProblem (const ManagerController& controller, const Request& request)
{
    const auto& catalog = controller.getCatalog();

    if (controller.isShowingFolder())
        return catalog.error + folderChannelNote (controller, request);

    return inProgramWordsForAccount (catalog.error) + channelNote (controller, request) + serverNote (request, catalog.server);
}

int catalogNotLoaded (const ManagerController& controller, const Request& request, Console& console)
{
    if (controller.isCatalogLoading())
        return failedBeforeAnyProduct (request, console, controller.getChannel(), JsonCodes::interrupted, "Interrupted.", interrupted);

    return failedBeforeAnyProduct (request, console, controller.getChannel(), JsonCodes::catalogFailed,
                                   catalogProblem (controller, request), catalogFailed);
}
