#include "app/FirstListReport.h"

#include <iostream>

namespace
{
    juce::String describe (const juce::Array<Product>& shown)
    {
        juce::String text;

        for (const auto& product : shown)
            text << product.id << "\t" << product.name << "\t" << product.version << "\n";

        return text;
    }
}

bool FirstListReport::isAskedFor (const juce::StringArray& commandLine)
{
    return commandLine.contains (reportFlag);
}

void FirstListReport::attachTo (MainComponent& content)
{
    content.onFirstListShown = [&content] (const juce::Array<Product>& shown, const juce::String& error)
    {
        // Once the layout and paint that the new list asked for have had
        // their turn on the message thread.
        juce::MessageManager::callAsync ([safeContent = juce::Component::SafePointer<MainComponent> (&content),
                                          text = describe (shown), error]
        {
            const auto showing = safeContent != nullptr && safeContent->isShowing();

            if (! showing)
                std::cerr << "The window is not showing." << std::endl;
            else if (error.isNotEmpty())
                std::cerr << "The list shows an error: " << error << std::endl;
            else
                std::cout << text << std::flush;

            juce::JUCEApplicationBase::getInstance()->setApplicationReturnValue (showing && error.isEmpty() ? 0 : 1);
            juce::JUCEApplicationBase::quit();
        });
    };
}
