#include "app/MainWindow.h"
#include "app/PluginManagerApp.h"
#include "support/Sandbox.h"
#include "support/UnreachableServer.h"

#include <gtest/gtest.h>

TEST (app, namesItselfAndItsVersion)
{
    PluginManagerApp application;
    EXPECT_EQ (application.getApplicationName(), "Quenlor Plugins");
    EXPECT_EQ (application.getApplicationVersion(), "0.4.2");
}

TEST (app, opensOneWindowTitledWithItsName)
{
    SandboxHome sandbox;
    UnreachableServer unreachable;

    const auto windowsTitled = [] (const juce::String& title)
    {
        int count = 0;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::DocumentWindow*> (desktop.getComponent (i)))
                count += window->getName() == title && window->isVisible();

        return count;
    };

    PluginManagerApp application;
    ASSERT_EQ (windowsTitled ("Quenlor Plugins"), 0);
    application.initialise ({});
    EXPECT_EQ (windowsTitled ("Quenlor Plugins"), 1);
    application.shutdown();
    EXPECT_EQ (windowsTitled ("Quenlor Plugins"), 0);
}

TEST (app, windowOpensCentredWithItsLimits)
{
    SandboxHome sandbox;
    MainWindow window ("Quenlor Plugins");

    EXPECT_EQ (window.getName(), "Quenlor Plugins");
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isResizable());
    EXPECT_EQ (window.getBackgroundColour(), juce::Colour (0xFF101217));

    auto* content = window.getContentComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getWidth(), 760);
    EXPECT_EQ (content->getHeight(), 560);

    auto* constrainer = window.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 640);
    EXPECT_EQ (constrainer->getMinimumHeight(), 420);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1400);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1600);

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_NEAR (window.getBounds().getCentreX(), screen.getCentreX(), 2);
}
