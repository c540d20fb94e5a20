#pragma once

#include <chrono>
#include <condition_variable>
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
        };

        void set (Fault fault)
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                current = std::move (fault);
            }

            changed.notify_all();
        }

        Fault get() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return current;
        }

        bool is (const std::string& name) const   { return get().name == name; }

        /** Holds the calling request while the fault is in force, up to a limit. */
        void waitWhile (const std::string& name, std::chrono::seconds limit)
        {
            std::unique_lock<std::mutex> guard (lock);
            changed.wait_for (guard, limit, [&] { return current.name != name; });
        }

    private:
        Fault current;
        mutable std::mutex lock;
        std::condition_variable changed;
    };
}
