#include "platform/BundleCopy.h"

// The system's own copy keeps what the Linux stand-in need not: extended
// attributes (resource forks, Finder information, quarantine), access
// control lists and flags, which a bundle's code signature may cover.
#if __has_include(<copyfile.h>)
 #include <copyfile.h>
#else
// Where this file is only compiled, not run, the declarations it uses.
#include <cstdint>

extern "C"
{
    typedef struct _copyfile_state* copyfile_state_t;
    typedef uint32_t copyfile_flags_t;
    int copyfile (const char* from, const char* to, copyfile_state_t state, copyfile_flags_t flags);
}

 #define COPYFILE_ACL        (1 << 0)
 #define COPYFILE_STAT       (1 << 1)
 #define COPYFILE_XATTR      (1 << 2)
 #define COPYFILE_DATA       (1 << 3)
 #define COPYFILE_ALL        (COPYFILE_ACL | COPYFILE_STAT | COPYFILE_XATTR | COPYFILE_DATA)
 #define COPYFILE_RECURSIVE  (1 << 15)
 #define COPYFILE_NOFOLLOW   ((1 << 18) | (1 << 19))
#endif

namespace Platform
{
// With a destination that does not exist yet, a recursive copy makes it the
// copy of the folder itself, links copied as links.
bool copyBundle (const juce::File& from, const juce::File& to)
{
    if (to.exists() || to.isSymbolicLink())
        return false;

    return copyfile (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8(), nullptr,
                     COPYFILE_ALL | COPYFILE_RECURSIVE | COPYFILE_NOFOLLOW) == 0;
}
}
