#pragma once

namespace Platform
{
    /** Starts writing an open file's data to the disk without waiting for
        it, so that many files' writes are under way at once and a sync that
        follows has little left to wait for. Nothing where the system offers
        no such call. */
    void startWriteBack (int descriptor);
}
