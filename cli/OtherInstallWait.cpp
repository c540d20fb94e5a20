#include "cli/OtherInstallWait.h"
#include "cli/Interrupt.h"
#include "install/InstallJob.h"
#include "common/EscapedText.h"

namespace
{
    // Whoever holds the work folder's lock is installing the product now. A
    // lock that can't be opened is held by nobody: waiting would not change
    // it, and the product's own turn says what is in the way.
    bool anotherInstallRuns (const Product& product)
    {
        const auto folder = InstallJob::workFolderFor (product.id);
        return folder.isDirectory() && WorkFolderLock (folder, false).isHeldElsewhere();
    }
}

bool waitForOtherInstall (const Product& product, int boundSeconds, Console& console)
{
    if (! anotherInstallRuns (product))
        return false;

    console.err << "Waiting for another install of " << escapedText (product.name) << " to finish (up to "
                << boundSeconds / 60 << " min)..." << std::endl;

    const auto giveUpAt = juce::Time::getMillisecondCounterHiRes() + boundSeconds * 1000.0;

    while (anotherInstallRuns (product) && ! Interrupt::requested() && juce::Time::getMillisecondCounterHiRes() < giveUpAt)
        juce::Thread::sleep (250);

    return true;
}
