#include "cli/InstallRun.h"
#include "cli/MessageLoop.h"
#include "cli/ProgressReport.h"

Note runInstall (ManagerController& controller, const Product& product, bool showProgress, Console& console,
                 Installs::Purpose purpose)
{
    ProgressReport report (console, product);

    controller.onInstallChanged = [&controller, &report, showProgress] (const juce::String& productId)
    {
        if (const auto progress = controller.installProgress (productId); progress.has_value() && showProgress)
            report.show (progress->text, progress->fraction);
    };

    // The install's reports and then its outcome come through the message
    // loop, in that order: once it has ended, nothing of it is left to come.
    if (purpose == Installs::Purpose::repair)
        controller.startRepair (product);
    else
        controller.startInstall (product);

    MessageLoop::runUntil ([&] { return ! controller.isInstalling (product.id); },
                           [&] { controller.cancelInstall (product.id); });

    controller.onInstallChanged = nullptr;
    report.clearLine();
    return controller.noteFor (product.id);
}
