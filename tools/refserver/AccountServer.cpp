#include "AccountServer.h"
#include "DownloadFaults.h"
#include "LoginPage.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

namespace refserver
{
namespace
{
    using json = nlohmann::json;

    constexpr std::int64_t chunkBytes = 64 * 1024;
    constexpr auto slowChunkPause = std::chrono::milliseconds (50);
    constexpr auto longestHold = std::chrono::seconds (60);

    std::string text (const json& body, const char* name)
    {
        const auto found = body.find (name);
        return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
    }

    std::string withoutBlanks (std::string code)
    {
        code.erase (std::remove_if (code.begin(), code.end(), [] (char c) { return c == ' ' || c == '\t'; }), code.end());
        return code;
    }

    /** The faults that replace every answer with a canned one ("reply"
        takes its status and body from the test). */
    bool cannedFault (Faults::Fault& fault)
    {
        if (fault.name == "html-status")
            fault = { fault.name, 502, "<html><head><title>502 Bad Gateway</title></head><body><h1>Bad Gateway</h1></body></html>", "text/html" };
        else if (fault.name == "text-body")
            fault = { fault.name, 200, "Everything is fine here.", "text/plain" };
        else if (fault.name == "not-json-object")
            fault = { fault.name, 200, "[\"ok\", true]", "application/json" };
        else if (fault.name == "error-401-json")
            fault = { fault.name, 401, R"({"ok":false,"error":"Your session has ended. Please log in again.","loggedOut":true})", "application/json" };
        else if (fault.name == "huge-body")
            fault = { fault.name, 200, R"({"ok":true,"error":")" + std::string (5 * 1024 * 1024, 'x') + R"("})", "application/json" };
        else if (fault.name == "deep-json")
            fault = { fault.name, 200, std::string (100000, '[') + std::string (100000, ']'), "application/json" };
        else if (fault.name == "not-utf8")
            fault = { fault.name, 200, "{\"ok\":true,\"catalog\":\"\xff\xfe\xc0\xae\"}", "application/json" };
        else if (fault.name != "reply")
            return false;

        return true;
    }
}

AccountServer::AccountServer (Accounts& a, ShopCatalog& c, Settings settings)
    : accounts (a), catalog (c), asciiOnly (settings.asciiOnly)
{
    // Held requests (the "no-answer" fault, slow downloads) must not starve
    // the test controls that release them.
    http.new_task_queue = [] { return new httplib::ThreadPool (32); };
    http.set_payload_max_length (64 * 1024);

    // The framework's default shares the port (SO_REUSEPORT): a second server
    // started on it would quietly take every other request, with its own keys
    // and shop. SO_REUSEADDR alone still lets a restart take the port while
    // the last connections of the one before wind down.
    http.set_socket_options ([] (socket_t socket)
    {
        const int yes = 1;
        ::setsockopt (socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));
    });

    http.set_logger ([] (const httplib::Request& request, const httplib::Response& response)
    {
        // The path only: tokens travel in bodies and headers, never here.
        std::cerr << request.method << ' ' << request.path << ' ' << response.status << std::endl;
    });

    http.set_exception_handler ([this] (const httplib::Request&, httplib::Response& response, std::exception_ptr)
    {
        refuse (response, 500, "The account server ran into a problem.");
    });

    http.set_pre_routing_handler ([this] (const httplib::Request& request, httplib::Response& response)
    {
        return applyFault (request, response);
    });

    addCalls();
    addCatalogAndFiles();
    addLoginPages();

    if (settings.testControls)
    {
        addTestControls();
        addDownloadHoldControls();
    }
}

int AccountServer::bind (const std::string& host, int port)
{
    if (port == 0)
        return http.bind_to_any_port (host);

    return http.bind_to_port (host, port) ? port : -1;
}

std::string AccountServer::written (const nlohmann::json& body) const
{
    // Many servers' JSON writers escape every character beyond ASCII, those
    // beyond the basic plane as surrogate pairs; asciiOnly does the same.
    return body.dump (-1, ' ', asciiOnly);
}

void AccountServer::send (httplib::Response& response, int status, const nlohmann::json& body) const
{
    response.status = status;
    response.set_content (written (body), "application/json");
}

void AccountServer::refuse (httplib::Response& response, int status, const std::string& message, bool loggedOut) const
{
    json body { { "ok", false }, { "error", message } };

    if (loggedOut)
        body["loggedOut"] = true;

    send (response, status, body);
}

bool AccountServer::readBody (const httplib::Request& request, httplib::Response& response, nlohmann::json& body) const
{
    body = json::parse (request.body, nullptr, false);

    if (body.is_object())
        return true;

    refuse (response, 400, "The request couldn't be read.");
    return false;
}

void AccountServer::setOrigin (const std::string& o)   { origin = o; }
std::string AccountServer::loginPrefix() const        { return origin + "/store/login"; }
bool AccountServer::run()                              { return http.listen_after_bind(); }
void AccountServer::stop()                             { http.stop(); }

httplib::Server::HandlerResponse AccountServer::applyFault (const httplib::Request& request, httplib::Response& response)
{
    if (request.path.rfind ("/v1/", 0) != 0)
        return httplib::Server::HandlerResponse::Unhandled;

    auto fault = faults.get();

    if (fault.name == "no-answer")
    {
        faults.waitWhile ("no-answer", longestHold);
        return httplib::Server::HandlerResponse::Unhandled;
    }

    if (! cannedFault (fault))
        return httplib::Server::HandlerResponse::Unhandled;

    response.status = fault.status;
    response.set_content (fault.body, fault.contentType.empty() ? "application/json" : fault.contentType);
    return httplib::Server::HandlerResponse::Handled;
}

void AccountServer::addCalls()
{
    http.Post ("/v1/login/start", [this] (const httplib::Request& request, httplib::Response& response)
    {
        json body;

        if (! readBody (request, response, body))
            return;

        const auto login = logins.start();
        send (response, 200, { { "ok", true }, { "loginId", login.id }, { "url", loginPrefix() + "/" + login.id }, { "code", login.code } });
    });

    http.Post ("/v1/login/poll", [this] (const httplib::Request& request, httplib::Response& response)
    {
        json body;

        if (! readBody (request, response, body))
            return;

        std::string session;

        switch (logins.poll (text (body, "loginId"), session))
        {
            case LoginBook::Poll::unknown:  refuse (response, 200, "This login has expired. Please log in again."); break;
            case LoginBook::Poll::pending:  send (response, 200, { { "ok", true }, { "done", false } }); break;
            case LoginBook::Poll::done:     send (response, 200, { { "ok", true }, { "done", true }, { "session", session } }); break;
        }
    });

    http.Post ("/v1/account", [this] (const httplib::Request& request, httplib::Response& response)
    {
        json body;

        if (! readBody (request, response, body))
            return;

        if (const auto email = logins.accountOf (text (body, "session")))
            send (response, 200, { { "ok", true }, { "email", *email } });
        else
            refuse (response, 401, "Your session has ended. Please log in again.", true);
    });

    http.Post ("/v1/logout", [this] (const httplib::Request& request, httplib::Response& response)
    {
        json body;

        if (! readBody (request, response, body))
            return;

        logins.endSession (text (body, "session"));
        send (response, 200, { { "ok", true } });
    });
}

void AccountServer::addCatalogAndFiles()
{
    http.Get ("/v1/catalog", [this] (const httplib::Request& request, httplib::Response& response)
    {
        const auto channel = request.get_param_value ("channel");
        const auto hasSession = request.has_header ("X-Session");
        const auto session = request.get_header_value ("X-Session");

        {
            const std::lock_guard<std::mutex> guard (lastCatalogLock);
            lastCatalogHadSession = hasSession;
            lastCatalogSession = session;
        }

        if (channel == "beta" && ! logins.accountOf (session))
            return refuse (response, 401, "Log in to see the beta products.");

        CatalogSpoilers spoilers;
        const auto fault = faults.get().name;
        spoilers.badSignature = fault == "bad-signature";
        spoilers.otherChannel = fault == "other-channel";
        spoilers.minManager = fault.rfind ("min-manager", 0) == 0 ? "9.0" : "";
        spoilers.withoutManagerUrl = fault == "min-manager-no-url";

        if (const auto envelope = catalog.envelope (channel, spoilers))
            response.set_content (asciiOnly ? written (json::parse (*envelope)) : *envelope, "application/json");
        else
            refuse (response, 404, "No such channel");
    });

    http.Get ("/v1/files/(.+)", [this] (const httplib::Request& request, httplib::Response& response)
    {
        servePackage (request, response);
    });
}

// The framework answers a single range itself, with 206 and Content-Range,
// but not one that starts past the end, and it cannot be told to ignore one:
// an answer without a length is the only one it leaves whole.
void AccountServer::servePackage (const httplib::Request& request, httplib::Response& response)
{
    const std::string fileName = request.matches[1];
    const auto file = catalog.package (fileName);
    std::error_code failure;
    const auto size = file ? static_cast<std::int64_t> (std::filesystem::file_size (*file, failure)) : 0;
    auto stream = file ? std::make_shared<std::ifstream> (*file, std::ios::binary) : nullptr;

    ++packageRequests;

    if (! file || failure || ! *stream)
        return refuse (response, 404, "No such file");

    if (answerWithDownloadFault (faults, request, response, stream, size))
        return;

    const auto fault = faults.get();
    const auto ignoreRanges = fault.name == "ignore-ranges";

    if (! ignoreRanges && request.ranges.size() == 1 && request.ranges.front().first >= size)
    {
        response.status = 416;
        response.set_header ("Content-Range", "bytes */" + std::to_string (size));
        return;
    }

    const auto slow = fault.name == "slow-download";
    const auto tampered = fault.name == "tampered-download";
    const auto cutAt = fault.bytes >= 0 ? fault.bytes
                                        : fault.name == "cut-download" ? size / 2 : -1;

    const auto firstByte = ! ignoreRanges && request.ranges.size() == 1 ? std::max<std::int64_t> (0, request.ranges.front().first) : 0;
    const auto pace = line.pace (firstByte);

    const auto provide = [this, fileName, stream, size, cutAt, slow, tampered, pace] (std::int64_t offset, httplib::DataSink& sink)
    {
        if (cutAt >= 0 && offset >= cutAt && faults.takeCut())
            return false;

        if (slow)
            std::this_thread::sleep_for (slowChunkPause);

        hold.waitAt (fileName, offset, longestHold);
        pace.waitUntilCarried (offset);
        auto wanted = hold.clip (fileName, offset, std::min<std::int64_t> (size - offset, chunkBytes));

        if (cutAt > offset)
            wanted = std::min (wanted, cutAt - offset);

        std::vector<char> buffer (static_cast<std::size_t> (wanted));
        stream->seekg (static_cast<std::streamoff> (offset));
        stream->read (buffer.data(), static_cast<std::streamsize> (buffer.size()));
        const auto got = stream->gcount();

        // One flipped bit in the middle: same size, different fingerprint.
        if (const auto middle = size / 2; tampered && middle >= offset && middle < offset + got)
            buffer[static_cast<std::size_t> (middle - offset)] ^= 0x01;

        return got > 0 && sink.write (buffer.data(), static_cast<std::size_t> (got));
    };

    if (! ignoreRanges)
        return response.set_content_provider (static_cast<std::size_t> (size), "application/zip",
            [provide] (std::size_t offset, std::size_t, httplib::DataSink& sink)
            { return provide (static_cast<std::int64_t> (offset), sink); });

    response.status = 200;
    response.set_chunked_content_provider ("application/zip", [provide, size] (std::size_t offset, httplib::DataSink& sink)
    {
        if (static_cast<std::int64_t> (offset) < size)
            return provide (static_cast<std::int64_t> (offset), sink);

        sink.done();
        return true;
    });
}

void AccountServer::addLoginPages()
{
    const std::string page = "/store/login/([0-9a-f]+)";

    http.Get (page, [this] (const httplib::Request& request, httplib::Response& response)
    {
        if (logins.isOpen (request.matches[1]))
            response.set_content (loginFormPage ({}, {}), "text/html; charset=utf-8");
        else
            response.set_content (loginEndPage ("This login has expired", "Please log in again from Quenlor Plugins."), "text/html; charset=utf-8");
    });

    http.Post (page, [this] (const httplib::Request& request, httplib::Response& response)
    {
        const std::string loginId = request.matches[1];
        const auto email = request.get_param_value ("email");

        if (! logins.isOpen (loginId))
            return response.set_content (loginEndPage ("This login has expired", "Please log in again from Quenlor Plugins."), "text/html; charset=utf-8");

        std::this_thread::sleep_for (throttle.pauseBeforeTry (email));
        const auto passwordRight = accounts.checkPassword (email, request.get_param_value ("password"));

        if (passwordRight)
            throttle.recordSuccess (email);
        else
            throttle.recordFailure (email);

        if (! passwordRight
            || ! logins.codeMatches (loginId, withoutBlanks (request.get_param_value ("code")))
            || ! logins.complete (loginId, email))
            return response.set_content (loginFormPage ("That e-mail address, password or login code isn't right. Please try again.", email),
                                         "text/html; charset=utf-8");

        response.set_content (loginEndPage ("You're logged in", "You can go back to Quenlor Plugins now."), "text/html; charset=utf-8");
    });
}

void AccountServer::addTestControls()
{
    http.Post ("/test/fault", [this] (const httplib::Request& request, httplib::Response& response)
    {
        json body;

        if (! readBody (request, response, body))
            return;

        faults.set ({ text (body, "fault"), body.value ("status", 200), text (body, "body"), text (body, "contentType"),
                      body.value ("bytes", std::int64_t (-1)), body.value ("once", false) });
        send (response, 200, { { "ok", true } });
    });

    http.Post ("/test/line-speed", [this] (const httplib::Request& request, httplib::Response& response)
    {
        json body;

        if (! readBody (request, response, body))
            return;

        line.set (body.value ("bytesPerSecond", std::int64_t (0)));
        send (response, 200, { { "ok", true } });
    });

    http.Get ("/test/last-login", [this] (const httplib::Request&, httplib::Response& response)
    {
        if (const auto login = logins.latest())
            send (response, 200, { { "ok", true }, { "loginId", login->id }, { "code", login->code } });
        else
            refuse (response, 404, "No login is open.");
    });

    http.Get ("/test/login-code", [this] (const httplib::Request& request, httplib::Response& response)
    {
        if (const auto code = logins.codeOf (request.get_param_value ("id")))
            send (response, 200, { { "ok", true }, { "code", *code } });
        else
            refuse (response, 404, "No such login is open.");
    });

    http.Post ("/test/complete-login", [this] (const httplib::Request& request, httplib::Response& response)
    {
        json body;

        if (! readBody (request, response, body))
            return;

        if (logins.complete (text (body, "loginId"), text (body, "email")))
            send (response, 200, { { "ok", true } });
        else
            refuse (response, 404, "No such login is open.");
    });

    http.Post ("/test/end-session", [this] (const httplib::Request& request, httplib::Response& response)
    {
        json body;

        if (! readBody (request, response, body))
            return;

        logins.endSession (text (body, "session"));
        send (response, 200, { { "ok", true } });
    });

    http.Get ("/test/package-requests", [this] (const httplib::Request&, httplib::Response& response)
    {
        send (response, 200, { { "ok", true }, { "count", packageRequests.exchange (0) } });
    });

    http.Get ("/test/last-catalog-request", [this] (const httplib::Request&, httplib::Response& response)
    {
        const std::lock_guard<std::mutex> guard (lastCatalogLock);
        send (response, 200, { { "ok", true }, { "sessionHeader", lastCatalogHadSession }, { "session", lastCatalogSession } });
    });
}

void AccountServer::addDownloadHoldControls()
{
    http.Post ("/test/hold-download", [this] (const httplib::Request& request, httplib::Response& response)
    {
        json body;

        if (! readBody (request, response, body))
            return;

        hold.arm (body.value ("bytes", std::int64_t (0)), body.value ("file", std::string()));
        send (response, 200, { { "ok", true } });
    });

    http.Get ("/test/hold-download", [this] (const httplib::Request&, httplib::Response& response)
    {
        send (response, 200, { { "ok", true }, { "holding", hold.isHolding() } });
    });

    http.Post ("/test/release-download", [this] (const httplib::Request&, httplib::Response& response)
    {
        hold.release();
        send (response, 200, { { "ok", true } });
    });
}
}
