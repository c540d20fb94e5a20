#include "LoginBook.h"
#include "Crypto.h"

namespace refserver
{
namespace
{
    constexpr auto loginLifetime = std::chrono::minutes (10);
}

LoginBook::Login LoginBook::start()
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto now = Clock::now();

    for (auto i = logins.begin(); i != logins.end();)
        i = i->second.expires < now ? logins.erase (i) : std::next (i);

    Login login { randomHex (16), randomDigits (6) };
    logins[login.id] = { login.code, now + loginLifetime, {} };
    latestId = login.id;
    return login;
}

LoginBook::Entry* LoginBook::findOpen (const std::string& loginId)
{
    const auto found = logins.find (loginId);

    if (found == logins.end() || found->second.expires < Clock::now())
        return nullptr;

    return &found->second;
}

LoginBook::Poll LoginBook::poll (const std::string& loginId, std::string& session)
{
    const std::lock_guard<std::mutex> guard (lock);
    auto* entry = findOpen (loginId);

    if (entry == nullptr)
        return Poll::unknown;

    if (entry->session.empty())
        return Poll::pending;

    session = entry->session;
    logins.erase (loginId);
    return Poll::done;
}

bool LoginBook::isOpen (const std::string& loginId)
{
    const std::lock_guard<std::mutex> guard (lock);
    auto* entry = findOpen (loginId);
    return entry != nullptr && entry->session.empty();
}

bool LoginBook::codeMatches (const std::string& loginId, const std::string& code)
{
    const std::lock_guard<std::mutex> guard (lock);
    auto* entry = findOpen (loginId);
    return entry != nullptr && sameSecret (entry->code, code);
}

bool LoginBook::complete (const std::string& loginId, const std::string& email)
{
    const std::lock_guard<std::mutex> guard (lock);
    auto* entry = findOpen (loginId);

    if (entry == nullptr || ! entry->session.empty())
        return false;

    entry->session = randomHex (32);
    sessions[entry->session] = email;
    return true;
}

std::optional<LoginBook::Login> LoginBook::latest()
{
    const std::lock_guard<std::mutex> guard (lock);

    if (auto* entry = findOpen (latestId))
        return Login { latestId, entry->code };

    return std::nullopt;
}

std::optional<std::string> LoginBook::codeOf (const std::string& loginId)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (auto* entry = findOpen (loginId))
        return entry->code;

    return std::nullopt;
}

std::optional<std::string> LoginBook::accountOf (const std::string& session)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = sessions.find (session);

    if (session.empty() || found == sessions.end())
        return std::nullopt;

    return found->second;
}

void LoginBook::endSession (const std::string& session)
{
    const std::lock_guard<std::mutex> guard (lock);
    sessions.erase (session);
}
}
