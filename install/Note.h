#pragma once

#include "server/ServerAnswer.h"

#include <juce_core/juce_core.h>

/** The outcome of the last action on a product, shown under its row. A note
    with an empty text is not shown. The server that a download asked, with
    its last answer, goes along for a failure's details; the row shows
    nothing of it. */
struct Note
{
    bool ok = true;
    juce::String text;
    ServerAnswer server;
};
