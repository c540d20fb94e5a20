#pragma once

#include <iostream>

/** Where a command talks to the user: results on out, errors on err, answers
    from in, and whether out and in are terminals (a person) or not (a script). */
struct Console
{
    std::ostream& out = std::cout;
    std::ostream& err = std::cerr;
    std::istream& in = std::cin;
    bool outIsTerminal = false;
    bool inIsTerminal = false;
};
