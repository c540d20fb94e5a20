#include "platform/PlatformDetail.h"

#include <csignal>
#include <vector>

#include <libproc.h>
#include <unistd.h>

namespace Platform::detail
{
namespace
{
    constexpr const char* registrarName = "AudioComponentRegistrar";

    std::vector<pid_t> processesOfThisUser()
    {
        const auto uid = static_cast<uint32_t> (::getuid());
        const auto bytesNeeded = proc_listpids (PROC_UID_ONLY, uid, nullptr, 0);

        if (bytesNeeded <= 0)
            return {};

        // Room for processes started between the two calls.
        std::vector<pid_t> processes (static_cast<size_t> (bytesNeeded) / sizeof (pid_t) + 32);
        const auto bytes = proc_listpids (PROC_UID_ONLY, uid, processes.data(),
                                          static_cast<int> (processes.size() * sizeof (pid_t)));
        processes.resize (bytes > 0 ? static_cast<size_t> (bytes) / sizeof (pid_t) : 0);
        return processes;
    }

    // The short process name is cut at 16 characters; the path is whole.
    bool isRegistrar (pid_t process)
    {
        char path[PROC_PIDPATHINFO_MAXSIZE] {};

        return process > 0 && proc_pidpath (process, path, sizeof (path)) > 0
            && juce::String::fromUTF8 (path).fromLastOccurrenceOf ("/", false, false) == registrarName;
    }
}

// The user's registrar keeps the list of Audio Units that hosts read, and
// reads the Components folders only when it starts. Ending it is the user's
// own business (no administrator needed): the system starts it again on the
// next request, and it reads the folders anew.
void refreshSystemAudioUnitRegistry()
{
    for (const auto process : processesOfThisUser())
        if (isRegistrar (process))
            ::kill (process, SIGKILL);
}
}
