#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace refserver
{
    /** The logins under way and the sessions they opened, kept in memory
        only: a restarted server has logged everybody out. */
    class LoginBook final
    {
    public:
        struct Login
        {
            std::string id;
            std::string code;
        };

        /** Opens a login with a new id and a six-digit code. */
        Login start();

        enum class Poll { unknown, pending, done };

        /** Whether the login has been completed; when it has, session
            receives its token and the login is closed. */
        Poll poll (const std::string& loginId, std::string& session);

        /** True while the login can still be completed. */
        bool isOpen (const std::string& loginId);

        bool codeMatches (const std::string& loginId, const std::string& code);

        /** Completes an open login for the account; false when it is not open. */
        bool complete (const std::string& loginId, const std::string& email);

        /** The latest login started, and the code of any open login (for tests). */
        std::optional<Login> latest();
        std::optional<std::string> codeOf (const std::string& loginId);

        /** The account of a session that is still valid. */
        std::optional<std::string> accountOf (const std::string& session);

        void endSession (const std::string& session);

    private:
        using Clock = std::chrono::steady_clock;

        struct Entry
        {
            std::string code;
            Clock::time_point expires;
            std::string session;
        };

        Entry* findOpen (const std::string& loginId);

        std::map<std::string, Entry> logins;
        std::map<std::string, std::string> sessions;
        std::string latestId;
        std::mutex lock;
    };
}
