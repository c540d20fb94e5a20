#pragma once

#include <iostream>

/** Where a command talks to the user: results on out; progress, questions
    and errors on err; answers from in; and which of them are terminals (a
    person) rather than files or pipes (a script). */
struct Console
{
    std::ostream& out = std::cout;
    std::ostream& err = std::cerr;
    std::istream& in = std::cin;
    bool outIsTerminal = false;
    bool inIsTerminal = false;
    bool errIsTerminal = false;
};
