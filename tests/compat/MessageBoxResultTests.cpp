#include "compat/MessageBox.h"

#include <gtest/gtest.h>

TEST (compat, messageBoxResultMeansTheSameButtonOnEveryPlatform)
{
    using Numbering = Platform::MessageBoxNumbering;

    struct Case { Numbering numbering; int buttons; int reported; int expected; };

    const Case cases[] = {
        // An AlertWindow already answers as JUCE 8 does.
        { Numbering::firstIsOne, 2, 1, 1 },
        { Numbering::firstIsOne, 2, 0, 0 },
        { Numbering::firstIsOne, 3, 2, 2 },

        // An NSAlert gives the button's position: first 0, second 1, third 2.
        { Numbering::position, 2, 0, 1 },
        { Numbering::position, 2, 1, 0 },
        { Numbering::position, 3, 0, 1 },
        { Numbering::position, 3, 1, 2 },
        { Numbering::position, 3, 2, 0 },
        { Numbering::position, 1, 0, 0 },

        // Nothing it could report picks a button that is not there.
        { Numbering::position, 2, 2, 0 },
        { Numbering::position, 2, -1, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (JuceCompat::messageBoxResult (c.reported, c.buttons, c.numbering), c.expected)
            << (c.numbering == Numbering::position ? "position" : "first is one")
            << ", " << c.buttons << " buttons, reported " << c.reported;
}
