#pragma once

#include "ui/MainComponent.h"

/** For checking that the application itself starts where it is installed
    (a build machine, a signed bundle under the hardened runtime): started
    with reportFlag, the application shows its window as ever, and once the
    first catalog load has ended and the window shows its outcome, it prints
    the products listed on standard output, one a line as
    "id<TAB>name<TAB>version", and quits with 0; when the list shows the
    load's error instead, it prints the error on standard error and quits
    with 1. */
class FirstListReport final
{
public:
    static constexpr const char* reportFlag = "--report-first-list-and-quit";

    static bool isAskedFor (const juce::StringArray& commandLine);

    /** Reports the content's first shown list, then quits. */
    static void attachTo (MainComponent& content);
};
