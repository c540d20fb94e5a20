#pragma once

#include <juce_core/juce_core.h>

namespace LicenceClient
{
    /** The account as the server describes it. */
    struct Account
    {
        juce::String email;
    };
}
