#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace refserver
{
    /** The fault that tests have asked for, in force until they reset it. */
    class Faults final
    {
    public:
        struct Fault
        {
            std::string name;
            int status = 200;
            std::string body;
            std::string contentType;

            // Where a download fault cuts the file (-1: its own default), and
            // whether only the first download that gets there is cut.
            std::int64_t bytes = -1;
            bool once = false;
        };

        void set (Fault fault)
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                current = std::move (fault);
                cutMade = false;
            }

            changed.notify_all();
        }

        Fault get() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return current;
        }

        bool is (const std::string& name) const   { return get().name == name; }

        /** Whether a download that has reached the cut may be cut now: always,
            or for a fault that cuts once, only the first time. */
        bool takeCut()
        {
            const std::lock_guard<std::mutex> guard (lock);
            const auto allowed = ! (current.once && cutMade);
            cutMade = true;
            return allowed;
        }

        /** Holds the calling request while the fault is in force, up to a limit. */
        void waitWhile (const std::string& name, std::chrono::milliseconds limit)
        {
            std::unique_lock<std::mutex> guard (lock);
            changed.wait_for (guard, limit, [&] { return current.name != name; });
        }

    private:
        Fault current;
        bool cutMade = false;
        mutable std::mutex lock;
        std::condition_variable changed;
    };
}
