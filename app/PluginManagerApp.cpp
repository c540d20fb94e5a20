#include "app/PluginManagerApp.h"
#include "common/ApplicationInfo.h"
#include "install/DownloadCache.h"
#include "install/InterruptedInstalls.h"
#include "storage/TidyUp.h"

PluginManagerApp::~PluginManagerApp() = default;

const juce::String PluginManagerApp::getApplicationName()
{
    return ApplicationInfo::name;
}

const juce::String PluginManagerApp::getApplicationVersion()
{
    return ApplicationInfo::version;
}

void PluginManagerApp::initialise (const juce::String&)
{
    juce::Desktop::getInstance().setDefaultLookAndFeel (&look);

    // Before the window exists, so that a session moved in now is the one the
    // main component reads.
    LicenceClient::tidyUpAfterRename();

    // Before any list is built, so that the rows show what is really installed.
    recoverInterruptedInstalls();

    // Downloads kept after a cancel or a quit wait a week for their install.
    DownloadCache().removeStale();

    mainWindow = std::make_unique<MainWindow> (getApplicationName());
}

void PluginManagerApp::shutdown()
{
    // Going, the window stops a running login and waits a few seconds at
    // most for its background work: a logout under way is finished if it can be.
    mainWindow = nullptr;
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}
