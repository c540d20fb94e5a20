#include "cli/DownloadCommand.h"
#include "cli/CatalogLoad.h"
#include "cli/EarlyFailure.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "cli/JsonCodes.h"
#include "cli/MessageLoop.h"
#include "cli/NotStarted.h"
#include "cli/Outcomes.h"
#include "cli/ProductChoice.h"
#include "cli/ProgressReport.h"
#include "cli/SafeProducts.h"
#include "install/FolderDownload.h"
#include "install/OfflineFolder.h"

namespace
{
    struct Ended
    {
        FolderDownload::Outcome outcome = FolderDownload::Outcome::failed;
        juce::String message;
    };

    /** One product's turn, its progress shown unless asked not to. Ctrl-C
        stops the download at once; what has arrived stays in the download
        cache for the next run to go on from. */
    Ended downloadOne (const Product& product, const juce::File& folder, bool showProgress, Console& console)
    {
        ProgressReport report (console, product);
        std::optional<Ended> ended;

        FolderDownload job (product, folder,
                            [&] (const juce::String& text, double fraction)
                            {
                                if (showProgress && ! ended.has_value())
                                    report.show (text, fraction);
                            },
                            [&] (FolderDownload::Outcome outcome, const juce::String& message)
                            {
                                ended = Ended { outcome, message };
                            });

        job.startThread();
        MessageLoop::runUntil ([&] { return ended.has_value(); }, [&] { job.signalThreadShouldExit(); });
        report.clearLine();
        return *ended;
    }

    const char* codeFor (FolderDownload::Outcome outcome)
    {
        switch (outcome)
        {
            case FolderDownload::Outcome::downloaded:   return JsonCodes::downloaded;
            case FolderDownload::Outcome::alreadyThere: return JsonCodes::alreadyDownloaded;
            case FolderDownload::Outcome::failed:       break;
        }

        return "failed";
    }
}

int runDownload (const Request& request, Console& console)
{
    const auto controller = makeController (request);
    const auto catalog = loadProducts (*controller, request, console);

    if (! catalog.has_value())
        return catalogNotLoaded (*controller, request, console);

    const auto chosen = request.all ? ChosenProducts { *catalog, {} } : productsWithIds (*catalog, request.ids);

    if (chosen.problem.isNotEmpty())
        return failedBeforeAnyProduct (request, console, controller->getChannel(), JsonCodes::unknownId, chosen.problem, usageError);


    // The envelope goes first, whole and checked: it is what makes the
    // packages installable, and it vouches for them on the other machine.
    const auto& folder = request.toFolder;

    if (const auto written = OfflineFolder::writeCatalog (folder, controller->getChannel(), controller->getCatalog().envelope);
        written.failed())
        return failedBeforeAnyProduct (request, console, controller->getChannel(), JsonCodes::folderFailed,
                                       written.getErrorMessage(), someFailed);

    Outcomes outcomes (request, console);
    auto allSucceeded = true;
    const auto products = withSafeNames (chosen.products, outcomes, allSucceeded);

    for (const auto& product : products)
    {
        if (Interrupt::requested())
            return outcomes.finish (stoppedBefore (console, &product, products.end()));

        const auto ended = downloadOne (product, folder, ! request.quiet, console);
        const auto ok = ended.outcome != FolderDownload::Outcome::failed;
        outcomes.add (product, codeFor (ended.outcome), ok, ended.message);
        allSucceeded = ok && allSucceeded;
    }

    if (Interrupt::requested())
        return outcomes.finish (stoppedBefore (console));

    return outcomes.finish (allSucceeded ? allDone : someFailed);
}
