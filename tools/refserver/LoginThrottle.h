#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace refserver
{
    /** Makes guessing a password by trying slow: every wrong password for an
        e-mail address makes the next answer for that address wait longer,
        doubling from one second up to a limit, until the right password is
        given or the address has been left alone for a while. Addresses
        without an account are treated alike, so the pause tells nothing. */
    class LoginThrottle final
    {
    public:
        using Clock = std::chrono::steady_clock;

        static constexpr int freeTries = 2;
        static constexpr auto longestPause = std::chrono::seconds (16);
        static constexpr auto forgetAfter = std::chrono::minutes (15);

        /** How long to wait before answering a try for this address. */
        Clock::duration pauseBeforeTry (const std::string& email, Clock::time_point now = Clock::now());

        void recordFailure (const std::string& email, Clock::time_point now = Clock::now());
        void recordSuccess (const std::string& email);

    private:
        struct Failures
        {
            int count = 0;
            Clock::time_point last;
        };

        void forgetOld (Clock::time_point now);

        std::map<std::string, Failures> failures;
        std::mutex lock;
    };
}
