// How much of a core the application uses while it sits idle: the window
// open with its products listed, nothing busy, the mouse elsewhere. Reads the
// process's CPU time over ten seconds for three windows of the same size: an
// empty one (what the framework costs by itself: each window's peer wakes
// at the display's refresh rate for as long as it exists), a reference built
// the framework's default way (a plain juce::TooltipWindow, which polls the
// mouse as long as it exists), and the main window. Prints the three, the
// ratio of the main window to the reference, and whether what the main
// window adds to the empty one stays under the target of 0.2 % of a core.
// Each is measured in a process of its own, running the message loop as the
// application does. Run it on a display:
//     scripts/with-display.sh build/tests/bench/idle_benchmark

#include "app/MainWindow.h"
#include "look/ManagerLook.h"
#include "support/ReferenceServer.h"
#include "support/Sandbox.h"
#include "ui/Probes.h"

#include <sys/resource.h>

#include <iomanip>
#include <iostream>

namespace
{
    constexpr int idleMilliseconds = 10000;
    constexpr double targetPercent = 0.2;

    double cpuSeconds()
    {
        rusage usage {};
        ::getrusage (RUSAGE_SELF, &usage);
        const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1.0e6; };
        return seconds (usage.ru_utime) + seconds (usage.ru_stime);
    }

    /** Runs the message loop the way the application does, sleeping until
        something happens, with the mouse away from every window; returns the
        CPU used meanwhile as a percentage of one core. (runDispatchLoopUntil
        polls every millisecond on Linux, so it would mostly measure itself.) */
    double idlePercent()
    {
        juce::Desktop::setMousePosition ({ 2, 2 });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        const auto cpuStart = cpuSeconds();
        juce::Timer::callAfterDelay (idleMilliseconds, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        juce::MessageManager::getInstance()->runDispatchLoop();
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        return 100.0 * (cpuSeconds() - cpuStart) / wall;
    }

    /** A window the size of the main one, empty or with the framework's own tooltip window. */
    struct ReferenceWindow final : juce::DocumentWindow
    {
        explicit ReferenceWindow (bool withTooltips)
            : juce::DocumentWindow ("Reference", juce::Colours::black, juce::DocumentWindow::allButtons)
        {
            setUsingNativeTitleBar (true);
            content.setSize (760, 560);
            setContentNonOwned (&content, true);
            centreWithSize (getWidth(), getHeight());
            setVisible (true);

            if (withTooltips)
                tooltips = std::make_unique<juce::TooltipWindow> (&content, 600);
        }

        ~ReferenceWindow() override
        {
            tooltips = nullptr;
            clearContentComponent();
        }

        juce::Component content;
        std::unique_ptr<juce::TooltipWindow> tooltips;
    };

    double measureReference (bool withTooltips)
    {
        ReferenceWindow window (withTooltips);
        return idlePercent();
    }

    double measureMainWindow()
    {
        ReferenceServer server;

        if (! server.isRunning())
            return -1.0;

        server.pointClientHere();
        MainWindow window ("Quenlor Plugins");
        auto& component = dynamic_cast<MainComponent&> (*window.getContentComponent());

        while (MainComponentProbe::loading (component))
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        return idlePercent();
    }

    double measure (const juce::String& what)
    {
        SandboxHome sandbox;
        juce::ScopedJuceInitialiser_GUI framework;
        ManagerLook look;
        juce::Desktop::getInstance().setDefaultLookAndFeel (&look);
        const auto percent = what == "main" ? measureMainWindow() : measureReference (what == "reference");
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
        return percent;
    }

    double measureInChild (const char* program, const juce::String& what)
    {
        juce::ChildProcess child;

        if (! child.start (juce::StringArray { program, "--measure", what }, juce::ChildProcess::wantStdOut))
            return -1.0;

        const auto output = child.readAllProcessOutput().trim();
        return output.isNotEmpty() ? output.getDoubleValue() : -1.0;
    }

    void print (const char* name, double percent)
    {
        std::cout << "  " << std::left << std::setw (44) << name << std::fixed << std::setprecision (3)
                  << percent << " % of a core" << std::endl;
    }
}

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--measure")
    {
        std::cout << measure (argv[2]) << std::endl;
        return 0;
    }

    std::cout << "idle CPU over " << idleMilliseconds / 1000 << " s, mouse outside the window:" << std::endl;
    const auto empty = measureInChild (argv[0], "empty");
    const auto reference = measureInChild (argv[0], "reference");
    const auto main = measureInChild (argv[0], "main");

    if (empty < 0.0 || reference < 0.0 || main < 0.0)
    {
        std::cerr << "a measurement failed" << std::endl;
        return 1;
    }

    const auto added = main - empty;
    print ("empty window (the framework's floor)", empty);
    print ("reference (framework's tooltip window)", reference);
    print ("main window, products listed", main);
    std::cout << "  ratio main / reference: " << std::setprecision (3) << (reference > 0.0 ? main / reference : 0.0)
              << "; main window above the floor: " << added << " %, target under " << targetPercent << " %: "
              << (added < targetPercent ? "met" : "missed") << std::endl;
    return 0;
}
