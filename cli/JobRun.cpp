#include "cli/JobRun.h"
#include "cli/MessageLoop.h"
#include "cli/ProgressReport.h"

#include <optional>

bool runInstallJob (const Product& product, InstallJob::StandaloneApp app, Console& console)
{
    ProgressReport report (console, product);
    std::optional<bool> succeeded;

    // The job posts its reports and then its outcome to the message loop, in
    // that order, so once the outcome is in, nothing of it is left to come.
    InstallJob job (product, app,
                    [&report] (const juce::String& text, double fraction) { report.show (text, fraction); },
                    [&report, &succeeded] (bool ok, const juce::String& message)
                    {
                        report.finish (ok, message);
                        succeeded = ok;
                    });

    report.show ("Starting...", -1.0);
    job.startThread();
    MessageLoop::runUntil ([&succeeded] { return succeeded.has_value(); },
                           [&job] { job.signalThreadShouldExit(); });

    return *succeeded;
}
