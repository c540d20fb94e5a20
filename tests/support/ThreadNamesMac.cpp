#include "support/ThreadNames.h"

#include <libproc.h>
#include <unistd.h>

#include <vector>

juce::StringArray threadNames()
{
    std::vector<uint64_t> threads (1024);
    const auto bytes = proc_pidinfo (::getpid(), PROC_PIDLISTTHREADS, 0, threads.data(),
                                     static_cast<int> (threads.size() * sizeof (uint64_t)));
    juce::StringArray names;

    for (int i = 0; i < bytes / static_cast<int> (sizeof (uint64_t)); ++i)
    {
        proc_threadinfo thread {};

        if (proc_pidinfo (::getpid(), PROC_PIDTHREADINFO, threads[static_cast<size_t> (i)], &thread, sizeof (thread)) == sizeof (thread))
            names.add (juce::String::fromUTF8 (thread.pth_name, static_cast<int> (strnlen (thread.pth_name, sizeof (thread.pth_name)))));
    }

    return names;
}
