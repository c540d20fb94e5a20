#pragma once

namespace LicenceClient
{
    /** Moves the stored files out of the former data folder, removes former
        folders left empty and, once per user, moves the former application to
        the Trash. Silent: every failure is left for the next start. */
    void tidyUpAfterRename();
}
