#pragma once

#include "app/MainWindow.h"
#include "look/ManagerLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The application: owns the look and the one main window, and fixes the
    order in which the process comes up and goes down. */
class PluginManagerApp final : public juce::JUCEApplication
{
public:
    PluginManagerApp() = default;
    ~PluginManagerApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

private:
    // Declared first so that it outlives every window.
    ManagerLook look;
    std::unique_ptr<MainWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginManagerApp)
};
