#include "install/DownloadCache.h"
#include "platform/Platform.h"

#include <iostream>

// Prints the work folder and the download cache as this executable, under
// whatever name it was started, resolves them.
int main()
{
    std::cout << Platform::temporaryFolder().getFullPathName() << "\n"
              << DownloadCache::defaultFolder().getFullPathName() << "\n";
    return 0;
}
