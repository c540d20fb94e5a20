#pragma once

#include <string>

/** The end of each command's help: examples to copy, and what the exit
    codes mean, for people writing scripts around the program. */
namespace HelpTexts
{
    /** For a command's name; for the program as a whole when it is empty. */
    std::string footerFor (const std::string& command);
}
