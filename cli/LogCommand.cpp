#include "cli/LogCommand.h"
#include "cli/ExitCode.h"
#include "storage/SupportLog.h"

int runLog (const Request& request, Console& console)
{
    for (const auto& line : SupportLog::forThisUser().lastEntries (request.lines))
        console.out << line << "\n";

    console.out.flush();
    return allDone;
}
