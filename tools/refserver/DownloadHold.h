#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace refserver
{
    /** Pauses package downloads at a chosen byte until a test releases them,
        so that a test can look at the client while it is downloading however
        slowly it looks. A hold that is never released ends by itself after
        a while, and a released hold is over: later downloads run freely.
        A hold can be kept to one file, so that a test can let the
        downloads before it pass and stop at exactly that one. */
    class DownloadHold final
    {
    public:
        /** Downloads pause when they reach byte `at` of their file: of any
            file, or only of the file named. */
        void arm (std::int64_t at, const std::string& onlyFile = {})
        {
            const std::lock_guard<std::mutex> guard (lock);
            holdAt = at;
            heldFile = onlyFile;
        }

        void release()
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                holdAt = -1;
            }

            released.notify_all();
        }

        /** Whether a download is waiting at the byte now. */
        bool isHolding() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return waiting > 0;
        }

        /** How much of `wanted` bytes of `file` from `offset` may be sent
            without passing the byte held at. */
        std::int64_t clip (const std::string& file, std::int64_t offset, std::int64_t wanted) const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return holds (file) && holdAt > offset ? std::min (wanted, holdAt - offset) : wanted;
        }

        /** Waits, when a download of `file` at `offset` has reached the
            byte, until the hold is released or has lasted `limit`. */
        void waitAt (const std::string& file, std::int64_t offset, std::chrono::seconds limit)
        {
            std::unique_lock<std::mutex> guard (lock);

            if (! holds (file) || holdAt < 0 || offset < holdAt)
                return;

            ++waiting;
            released.wait_for (guard, limit, [this] { return holdAt < 0; });
            --waiting;
        }

    private:
        bool holds (const std::string& file) const
        {
            return heldFile.empty() || heldFile == file;
        }

        std::int64_t holdAt = -1;
        std::string heldFile;
        int waiting = 0;
        mutable std::mutex lock;
        std::condition_variable released;
    };
}
