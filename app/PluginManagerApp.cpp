#include "app/PluginManagerApp.h"
#include "app/ApplicationInfo.h"
#include "app/TidyUp.h"
#include "install/DownloadCache.h"
#include "install/InterruptedInstalls.h"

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
    mainWindow = nullptr;
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}
