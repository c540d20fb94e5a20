#include "cli/CatalogLoad.h"
#include "cli/MessageLoop.h"
#include "cli/ProgramWording.h"
#include "cli/ServerNote.h"
#include "install/OfflineFolder.h"
#include "storage/StoredChannel.h"
#include "storage/StoredSession.h"

std::unique_ptr<ManagerController> makeController (const Request& request)
{
    return std::make_unique<ManagerController> (readSessionToken(),
                                                request.channel.isNotEmpty() ? request.channel : readChannel());
}

namespace
{
    // The beta list needs a login that a script may not have: whoever reads
    // the failure must see which list it was, and who chose it.
    juce::String channelNote (const ManagerController& controller, const Request& request)
    {
        if (controller.getChannel() != "beta")
            return {};

        const auto origin = request.channelOrigin.isNotEmpty() ? "as " + request.channelOrigin + " asks"
                                                                : juce::String ("as chosen last in the window");
        return "\nThat was the beta product list, " + origin + ". `--channel public` uses the public list.";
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

    std::optional<juce::Array<Product>> waitForProducts (ManagerController& controller, const Request& request, Console& console)
    {
        if (! MessageLoop::runUntil ([&controller] { return ! controller.isCatalogLoading(); }))
            return std::nullopt;

        const auto& catalog = controller.getCatalog();

        if (catalog.error.isNotEmpty())
        {
            if (controller.isShowingFolder())
                console.err << catalog.error << folderChannelNote (controller, request) << std::endl;
            else
                console.err << inProgramWordsForAccount (catalog.error) << channelNote (controller, request) << serverNote (request, catalog.server) << std::endl;

            return std::nullopt;
        }

        return controller.productsAsInstalled();
    }
}

std::optional<juce::Array<Product>> loadProducts (ManagerController& controller, const Request& request, Console& console)
{
    controller.loadCatalog();
    return waitForProducts (controller, request, console);
}

std::optional<juce::Array<Product>> loadFolderProducts (ManagerController& controller, const Request& request, Console& console)
{
    controller.showFolder (request.fromFolder);
    return waitForProducts (controller, request, console);
}
