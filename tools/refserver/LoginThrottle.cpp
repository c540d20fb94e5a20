#include "LoginThrottle.h"

#include <algorithm>
#include <cstdint>

namespace refserver
{
LoginThrottle::Clock::duration LoginThrottle::pauseBeforeTry (const std::string& email, Clock::time_point now)
{
    const std::lock_guard<std::mutex> guard (lock);
    forgetOld (now);

    const auto found = failures.find (email);

    if (found == failures.end() || found->second.count < freeTries)
        return Clock::duration::zero();

    const auto doublings = std::min (found->second.count - freeTries, 30);
    const auto pause = std::chrono::seconds (std::int64_t { 1 } << doublings);
    return std::min<Clock::duration> (pause, longestPause);
}

void LoginThrottle::recordFailure (const std::string& email, Clock::time_point now)
{
    const std::lock_guard<std::mutex> guard (lock);
    auto& entry = failures[email];
    ++entry.count;
    entry.last = now;
}

void LoginThrottle::recordSuccess (const std::string& email)
{
    const std::lock_guard<std::mutex> guard (lock);
    failures.erase (email);
}

void LoginThrottle::forgetOld (Clock::time_point now)
{
    for (auto entry = failures.begin(); entry != failures.end();)
        entry = now - entry->second.last > forgetAfter ? failures.erase (entry) : std::next (entry);
}
}
