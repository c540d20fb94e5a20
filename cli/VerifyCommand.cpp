#include "cli/VerifyCommand.h"
#include "cli/CatalogLoad.h"
#include "cli/EarlyFailure.h"
#include "cli/ExitCode.h"
#include "cli/InstalledChoice.h"
#include "cli/Interrupt.h"
#include "cli/JsonCodes.h"
#include "cli/NotStarted.h"
#include "cli/Outcomes.h"
#include "cli/SafeProducts.h"
#include "cli/VerifyRun.h"
#include "install/InstalledProducts.h"
#include "common/EscapedText.h"

namespace
{
    juce::String filesText (int count)
    {
        return juce::String (count) + (count == 1 ? " file" : " files");
    }

    /** One product's outcome; false when it is damaged. */
    bool tell (const Product& product, const CopyCheckResult& found, Outcomes& outcomes)
    {
        if (! found.known)
        {
            outcomes.add (product, JsonCodes::unknown, true,
                          "Installed before files were recorded, so its files can't be checked. "
                          "`quenlor-plugins repair " + escapedText (product.id) + "` reinstalls it with a record.");
            return true;
        }

        if (found.matches())
        {
            outcomes.add (product, JsonCodes::intact, true, "Intact: all " + filesText (found.recorded) + " match what was installed.");
            return true;
        }

        outcomes.add (product, JsonCodes::damaged, false,
                      "Damaged: " + juce::String (found.missing.size()) + " missing, " + juce::String (found.changed.size())
                          + " changed, " + juce::String (found.added.size()) + " added. `quenlor-plugins repair " + escapedText (product.id)
                          + "` puts it back as it was installed.",
                      {}, &found);
        return false;
    }
}

int runVerifyCommand (const Request& request, Console& console)
{
    const auto controller = makeController (request);
    Outcomes outcomes (request, console);
    auto allMatch = true;
    const auto chosen = installedWithIds (InstalledProducts::recorded(), request.ids, outcomes, "verify", allMatch);

    if (chosen.problem.isNotEmpty())
        return failedBeforeAnyProduct (request, console, {}, JsonCodes::unknownId, chosen.problem, usageError);

    const auto products = withSafeNames (chosen.products, outcomes, allMatch);

    if (products.isEmpty() && request.ids.isEmpty())
        console.err << "Nothing is installed." << std::endl;

    for (const auto& product : products)
    {
        if (Interrupt::requested())
            return outcomes.finish (stoppedBefore (console, &product, products.end()));

        const auto found = runVerify (*controller, product, ! request.quiet, console);

        if (found.stopped)
            break;

        allMatch = tell (product, found, outcomes) && allMatch;
    }

    if (Interrupt::requested())
        return outcomes.finish (stoppedBefore (console));

    return outcomes.finish (allMatch ? allDone : someFailed);
}
