#include "support/TemporaryFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

juce::File makeTemporaryFolder (const char* pattern)
{
    std::vector<char> name (pattern, pattern + std::strlen (pattern) + 1);

    if (::mkdtemp (name.data()) == nullptr)
    {
        std::fprintf (stderr, "couldn't make a temporary folder from %s: %s\n", pattern, std::strerror (errno));
        std::abort();
    }

    return juce::File (juce::String (name.data()));
}
