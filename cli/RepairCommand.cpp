#include "cli/RepairCommand.h"
#include "cli/CatalogLoad.h"
#include "cli/EarlyFailure.h"
#include "cli/ExitCode.h"
#include "cli/InstallRun.h"
#include "cli/InstalledChoice.h"
#include "cli/Interrupt.h"
#include "cli/JsonCodes.h"
#include "cli/NotStarted.h"
#include "cli/OtherInstallWait.h"
#include "cli/Outcomes.h"
#include "cli/SafeProducts.h"
#include "cli/VerifyRun.h"
#include "install/InstalledProducts.h"
#include "install/RecordedProduct.h"

namespace
{
    /** One product's turn; false when it could not be put right. */
    bool repair (ManagerController& controller, const Product& product, const Request& request, Outcomes& outcomes,
                 Console& console)
    {
        // Looked at after the other install, which may have put it right.
        if (request.wait)
            waitForOtherInstall (product, otherInstallWaitSeconds, console);

        const auto record = PlacedFiles::read (product.id);

        if (! record.has_value())
        {
            outcomes.add (product, JsonCodes::unknown, false, ManagerController::noRecordToRepair);
            return false;
        }

        const auto found = runVerify (controller, product, ! request.quiet, console);

        if (found.stopped)
            return false;

        if (found.matches())
        {
            outcomes.add (product, JsonCodes::intact, true, "Nothing to repair: all its files match what was installed.");
            return true;
        }

        const auto note = runInstall (controller, asRecorded (product, *record), ! request.quiet, console,
                                      Installs::Purpose::repair);
        outcomes.add (product, note.ok ? JsonCodes::repaired : JsonCodes::failed, note.ok, note.text,
                      controller.downloadServerFor (product.id));
        return note.ok;
    }
}

int runRepairCommand (const Request& request, Console& console)
{
    const auto controller = makeController (request);
    Outcomes outcomes (request, console);
    auto allRepaired = true;
    const auto chosen = installedWithIds (InstalledProducts::recorded(), request.ids, outcomes, "repair", allRepaired);

    if (chosen.problem.isNotEmpty())
        return failedBeforeAnyProduct (request, console, {}, JsonCodes::unknownId, chosen.problem, usageError);

    const auto products = withSafeNames (chosen.products, outcomes, allRepaired);

    for (const auto& product : products)
    {
        if (Interrupt::requested())
            return outcomes.finish (stoppedBefore (console, &product, products.end()));

        allRepaired = repair (*controller, product, request, outcomes, console) && allRepaired;
    }

    if (Interrupt::requested())
        return outcomes.finish (stoppedBefore (console));

    return outcomes.finish (allRepaired ? allDone : someFailed);
}
