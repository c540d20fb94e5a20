#include "cli/VerifyRun.h"
#include "cli/MessageLoop.h"
#include "cli/ProgressReport.h"

CopyCheckResult runVerify (ManagerController& controller, const Product& product, bool showProgress, Console& console)
{
    ProgressReport report (console, product);
    CopyCheckResult found;

    controller.onVerifyChanged = [&controller, &report, showProgress] (const juce::String& productId)
    {
        if (const auto fraction = controller.verifyProgress (productId); fraction.has_value() && showProgress)
            report.show ("Verifying...", *fraction);
    };

    controller.startVerify (product);
    MessageLoop::runUntil ([&] { return ! controller.isVerifying (product.id); },
                           [&] { controller.cancelVerify (product.id); });

    controller.onVerifyChanged = nullptr;
    report.clearLine();
    return controller.lastCheckOf (product.id).value_or (CopyCheckResult {});
}
