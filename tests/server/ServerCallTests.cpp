#include "server/ServerCall.h"
#include "server/ServerSettings.h"
#include "support/ReferenceServerTest.h"

#include <gtest/gtest.h>

namespace
{
    // Named after the folder; one server process serves the whole suite.
    class server : public ReferenceServerTest {};

    struct FailureCase
    {
        const char* fault;     // a named fault, or "reply" with the status and body below
        int status;
        const char* body;
        const char* expected;
        bool expectLoggedOut;
    };
}

TEST_F (server, AnUnreachableServerLeavesTheReplyAlone)
{
    ServerSettings::pointAtTestServer ("http://127.0.0.1:1", reference->loginPrefix(), reference->publicKey());
    juce::var reply ("untouched");
    bool loggedOut = false;

    const auto result = callServer ("/v1/account", object ({ { "session", "abc" } }), reply, &loggedOut);

    EXPECT_EQ (result.getErrorMessage(), "Couldn't reach the licence server. Check your internet connection.");
    EXPECT_EQ (reply.toString(), "untouched");
    EXPECT_FALSE (loggedOut);
}

TEST_F (server, FailuresCarryTheirExactMessages)
{
    const FailureCase cases[] {
        { "text-body",       0,   "", "The licence server sent a reply we couldn't read (error 200).", false },
        { "html-status",     0,   "", "The licence server sent a reply we couldn't read (error 502).", false },
        { "not-json-object", 0,   "", "The licence server said no.", false },
        { "error-401-json",  0,   "", "Your session has ended. Please log in again.", true },
        { "huge-body",       0,   "", "The licence server sent a reply we couldn't read (error 200).", false },
        { "deep-json",       0,   "", "The licence server sent a reply we couldn't read (error 200).", false },
        { "reply", 200, R"({"ok": false})", "The licence server said no.", false },
        { "reply", 200, R"({"ok": false, "error": ""})", "The licence server said no.", false },
        { "reply", 200, R"({"ok": false, "error": "Your card was declined."})", "Your card was declined.", false },
        { "reply", 200, R"({"ok": "no", "error": "Not today."})", "Not today.", false },
        { "reply", 500, R"({"ok": false, "error": "Down for maintenance.", "loggedOut": false})", "Down for maintenance.", false },
        { "reply", 401, R"({"ok": false, "loggedOut": true})", "The licence server said no.", true },
        { "reply", 200, "\"just a string\"", "The licence server sent a reply we couldn't read (error 200).", false },
        { "reply", 404, "", "The licence server sent a reply we couldn't read (error 404).", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fault) + " " + c.body);
        ASSERT_TRUE (juce::String (c.fault) == "reply" ? reference->setReply (c.status, c.body) : reference->setFault (c.fault));

        juce::var reply;
        bool loggedOut = false;
        const auto result = callServer ("/v1/account", object ({ { "session", "abc" } }), reply, &loggedOut);

        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), c.expected);
        EXPECT_EQ (loggedOut, c.expectLoggedOut);
    }
}

// What a failure's details may name: the host and the status, and nothing
// of the address that could be a secret.
TEST_F (server, FailuresNameTheServerAndTheStatusOfItsAnswer)
{
    ASSERT_TRUE (reference->setFault ("html-status"));
    juce::var reply;
    ServerAnswer answer;
    EXPECT_TRUE (callServer ("/v1/account", object ({ { "session", "abc" } }), reply, nullptr,
                             ServerSettings::connectionTimeoutMs, &answer).failed());
    EXPECT_EQ (answer.describe(), ServerAnswer::of (ServerSettings::serverUrl(), 0).host + " (HTTP 502)");

    ServerSettings::pointAtTestServer ("http://127.0.0.1:1", reference->loginPrefix(), reference->publicKey());
    EXPECT_TRUE (callServer ("/v1/account", object ({}), reply, nullptr, ServerSettings::connectionTimeoutMs, &answer).failed());
    EXPECT_EQ (answer.describe(), "127.0.0.1:1 (no answer)");

    const std::pair<ServerAnswer, const char*> described[] {
        { ServerAnswer::of ("https://cdn.example.com/files/Glass%20Organ.zip?token=s3cr3t#part", 403), "cdn.example.com (HTTP 403)" },
        { ServerAnswer::of ("https://user:pa55@downloads.example.com:8443/a/b", 502),             "downloads.example.com:8443 (HTTP 502)" },
        { ServerAnswer::of ("http://[::1]:8080?key=1", ServerAnswer::noAnswer),                   "[::1]:8080 (no answer)" },
        { ServerAnswer::of ("https://account.example.com", ServerAnswer::notKnown),               "account.example.com" },
    };

    for (const auto& [answered, expected] : described)
        EXPECT_EQ (answered.describe(), expected);
}

TEST_F (server, SuccessIgnoresErrorAndLoggedOut)
{
    ASSERT_TRUE (reference->setReply (200, R"({"ok": true, "error": "ignored", "loggedOut": true, "email": "a@b.test"})"));
    juce::var reply;
    bool loggedOut = false;

    EXPECT_TRUE (callServer ("/v1/account", object ({ { "session", "abc" } }), reply, &loggedOut).wasOk());
    EXPECT_FALSE (loggedOut);
    EXPECT_EQ (reply["email"].toString(), "a@b.test");
}

TEST_F (server, LoggedOutWithoutAFlagStillFails)
{
    ASSERT_TRUE (reference->setFault ("error-401-json"));
    juce::var reply;

    EXPECT_EQ (callServer ("/v1/account", object ({}), reply, nullptr).getErrorMessage(),
               "Your session has ended. Please log in again.");
}

TEST_F (server, LoginAccountAndLogoutAgainstTheServer)
{
    juce::var reply;
    ASSERT_TRUE (callServer ("/v1/login/start", object ({}), reply, nullptr).wasOk());
    EXPECT_TRUE (reply["url"].toString().startsWith (reference->loginPrefix()));
    EXPECT_EQ (reply["code"].toString().length(), 6);
    EXPECT_TRUE (reply["code"].toString().containsOnly ("0123456789"));

    juce::var poll;
    ASSERT_TRUE (callServer ("/v1/login/poll", object ({ { "loginId", reply["loginId"] } }), poll, nullptr).wasOk());
    EXPECT_FALSE (static_cast<bool> (poll["done"]));

    const auto session = reference->logIn();
    ASSERT_EQ (session.length(), 64);

    juce::var account;
    bool loggedOut = false;
    ASSERT_TRUE (callServer ("/v1/account", object ({ { "session", session } }), account, &loggedOut).wasOk());
    EXPECT_EQ (account["email"].toString(), "demo@quenlor.test");

    juce::var ignored;
    ASSERT_TRUE (callServer ("/v1/logout", object ({ { "session", session } }), ignored, nullptr).wasOk());

    const auto afterLogout = callServer ("/v1/account", object ({ { "session", session } }), account, &loggedOut);
    EXPECT_EQ (afterLogout.getErrorMessage(), "Your session has ended. Please log in again.");
    EXPECT_TRUE (loggedOut);
}

TEST_F (server, AnUnknownLoginIdGetsTheServersOwnWords)
{
    juce::var reply;
    EXPECT_EQ (callServer ("/v1/login/poll", object ({ { "loginId", "feed" } }), reply, nullptr).getErrorMessage(),
               "This login has expired. Please log in again.");
}

TEST_F (server, ObjectKeepsOrderAndTheLastOfARepeatedName)
{
    EXPECT_EQ (juce::JSON::toString (object ({}), true), "{}");
    EXPECT_EQ (juce::JSON::toString (object ({ { "b", 1 }, { "a", "x" }, { "b", 2 } }), true), R"({"b": 2, "a": "x"})");
}

TEST_F (server, AServerThatNeverAnswersCountsAsUnreachable)
{
    ASSERT_TRUE (reference->setFault ("no-answer"));
    juce::var reply ("untouched");

    // The program's own time-out is seconds long; a short one shows the same.
    EXPECT_EQ (callServer ("/v1/account", object ({ { "session", "abc" } }), reply, nullptr, 500).getErrorMessage(),
               "Couldn't reach the licence server. Check your internet connection.");
    EXPECT_EQ (reply.toString(), "untouched");
}

TEST_F (server, TheStoreLoginPageCompletesALoginOnlyWithAllThreeRight)
{
    juce::var login;
    ASSERT_TRUE (callServer ("/v1/login/start", object ({}), login, nullptr).wasOk());
    const auto code = login["code"].toString();

    const auto submit = [&] (const juce::String& email, const juce::String& password, const juce::String& typedCode)
    {
        const auto form = "email=" + juce::URL::addEscapeChars (email, true) + "&password=" + juce::URL::addEscapeChars (password, true)
                        + "&code=" + juce::URL::addEscapeChars (typedCode, true);
        auto stream = juce::URL (login["url"].toString()).withPOSTData (form).createInputStream (
            juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)
                .withExtraHeaders ("Content-Type: application/x-www-form-urlencoded"));
        return stream != nullptr ? stream->readEntireStreamAsString() : juce::String();
    };

    const auto wrongCode = code.substring (0, 5) + (code.endsWithChar ('0') ? "1" : "0");
    const char* const refused = "That e-mail address, password or login code isn&#39;t right.";
    EXPECT_TRUE (submit ("demo@quenlor.test", "not the password", code).contains (refused));
    EXPECT_TRUE (submit ("demo@quenlor.test", reference->demoPassword(), wrongCode).contains (refused));
    EXPECT_TRUE (submit ("someone@quenlor.test", reference->demoPassword(), code).contains (refused));

    juce::var poll;
    ASSERT_TRUE (callServer ("/v1/login/poll", object ({ { "loginId", login["loginId"] } }), poll, nullptr).wasOk());
    EXPECT_FALSE (static_cast<bool> (poll["done"]));

    // The code as the application shows it, with its space, is accepted too.
    EXPECT_TRUE (submit ("demo@quenlor.test", reference->demoPassword(), code.substring (0, 3) + " " + code.substring (3)).contains ("logged in"));
    ASSERT_TRUE (callServer ("/v1/login/poll", object ({ { "loginId", login["loginId"] } }), poll, nullptr).wasOk());
    EXPECT_TRUE (static_cast<bool> (poll["done"]));
    EXPECT_EQ (poll["session"].toString().length(), 64);
}
