#include "app/PluginManagerApp.h"
#include "app/FirstListReport.h"
#include "common/ApplicationInfo.h"
#include "controller/StartUp.h"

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

    // Before the window exists: it reads the stored files and builds the list.
    runStartUpWork();

    mainWindow = std::make_unique<MainWindow> (getApplicationName());

    if (FirstListReport::isAskedFor (getCommandLineParameterArray()))
        if (auto* content = dynamic_cast<MainComponent*> (mainWindow->getContentComponent()))
            FirstListReport::attachTo (*content);
}

void PluginManagerApp::shutdown()
{
    // Going, the window stops a running login and the installs, and waits
    // for its background work: a logout under way is finished if it can be.
    mainWindow = nullptr;
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}
