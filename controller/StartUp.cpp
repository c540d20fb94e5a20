#include "controller/StartUp.h"
#include "install/DownloadCache.h"
#include "install/InterruptedInstalls.h"
#include "storage/TidyUp.h"

void runStartUpWork()
{
    // First, so that a session moved in now is the one that is read.
    LicenceClient::tidyUpAfterRename();

    // Before any list is built, so that it shows what is really installed.
    recoverInterruptedInstalls();

    // Downloads kept after a cancel or a quit wait a week for their install.
    DownloadCache().removeStale();
}
