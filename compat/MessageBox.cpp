#include "compat/MessageBox.h"

namespace JuceCompat
{
namespace
{
    struct FakeBoxes
    {
        Platform::MessageBoxNumbering numbering {};
        MessageBoxHandler handler;
    };

    FakeBoxes& fakeBoxes()
    {
        static FakeBoxes boxes;
        return boxes;
    }

    std::function<void (int)> translated (std::function<void (int)> callback, int numberOfButtons,
                                          Platform::MessageBoxNumbering numbering)
    {
        return [callback = std::move (callback), numberOfButtons, numbering] (int reported)
        {
            if (callback)
                callback (messageBoxResult (reported, numberOfButtons, numbering));
        };
    }
}

int messageBoxResult (int reported, int numberOfButtons, Platform::MessageBoxNumbering numbering)
{
    if (numbering == Platform::MessageBoxNumbering::firstIsOne)
        return reported;

    // Counted from 0, the last button's position wraps round to 0 and every
    // other button moves up by one.
    if (numberOfButtons <= 1 || reported < 0 || reported >= numberOfButtons)
        return 0;

    return (reported + 1) % numberOfButtons;
}

void showForOptionsAsync (const juce::MessageBoxOptions& options, std::function<void (int)> callback)
{
    if (const auto& fake = fakeBoxes(); fake.handler)
        return fake.handler (options, translated (std::move (callback), options.getNumButtons(), fake.numbering));

   #if JUCE_MAJOR_VERSION < 8
    juce::NativeMessageBox::showAsync (options, translated (std::move (callback), options.getNumButtons(),
                                                            Platform::messageBoxNumbering()));
   #else
    juce::NativeMessageBox::showForOptionsAsync (options, std::move (callback));
   #endif
}

void replaceMessageBoxesForTesting (Platform::MessageBoxNumbering numbering, MessageBoxHandler handler)
{
    fakeBoxes() = { numbering, std::move (handler) };
}
}
