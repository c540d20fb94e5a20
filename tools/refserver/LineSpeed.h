#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace refserver
{
    /** The speed of the line that package downloads pass through, in bytes a
        second; 0, the default, sends as fast as the loopback carries them.
        With a speed set, a download takes about as long as on a real
        connection of that speed, so that a benchmark can tell the work done
        beside a download that the network holds back from the work that only
        competes with the sender for the processor. */
    class LineSpeed final
    {
    public:
        void set (std::int64_t bytesPerSecond)   { rate = std::max<std::int64_t> (0, bytesPerSecond); }

        /** Paces one answer, from the byte of the file that it begins with. */
        class Pace final
        {
        public:
            Pace (std::int64_t bytesPerSecond, std::int64_t firstByte)
                : rate (bytesPerSecond), first (firstByte), start (Clock::now()) {}

            /** Waits until the line would have carried the answer's bytes before `byte`. */
            void waitUntilCarried (std::int64_t byte) const
            {
                if (rate > 0 && byte > first)
                    std::this_thread::sleep_until (start + std::chrono::duration_cast<Clock::duration> (
                                                               std::chrono::duration<double> (double (byte - first) / double (rate))));
            }

        private:
            using Clock = std::chrono::steady_clock;

            std::int64_t rate, first;
            Clock::time_point start;
        };

        Pace pace (std::int64_t firstByte) const   { return { rate.load(), firstByte }; }

    private:
        std::atomic<std::int64_t> rate { 0 };
    };
}
