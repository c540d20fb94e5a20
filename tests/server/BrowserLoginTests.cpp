#include "catalog/CatalogFetch.h"
#include "install/InstallJob.h"
#include "install/InstalledState.h"
#include "install/ProductActions.h"
#include "server/AccountCalls.h"
#include "server/BrowserLogin.h"
#include "server/ServerCall.h"
#include "server/ServerSettings.h"
#include "support/LoggedOutcomes.h"
#include "support/MessagePump.h"
#include "support/ReferenceServerTest.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{
    class login : public ReferenceServerTest
    {
    protected:
        struct Outcome
        {
            juce::StringArray codesShown;
            juce::String failure, session;
            bool finished = false;
        };

        // Runs a whole login on this thread, with a short poll interval.
        static Outcome run (std::function<void (const juce::String& code)> whenCodeShown = {},
                            int maxPolls = 300,
                            std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>> (false))
        {
            Outcome outcome;
            BrowserLoginSteps steps;
            steps.showCode = [&] (const juce::String& address, const juce::String& code)
            {
                EXPECT_TRUE (address.startsWith (reference->loginPrefix()));
                outcome.codesShown.add (code);

                if (whenCodeShown)
                    whenCodeShown (code);
            };
            steps.finished = [&] (const juce::Result& result, const juce::String& session)
            {
                outcome.finished = true;
                outcome.failure = result.getErrorMessage();
                outcome.session = session;
            };

            runBrowserLogin (cancel, steps, 5ms, maxPolls);
            return outcome;
        }

        static void completeLatestLogin()
        {
            const auto latest = reference->get ("/test/last-login");
            reference->post ("/test/complete-login", juce::JSON::parse ("{\"loginId\": \"" + latest["loginId"].toString()
                                                                        + "\", \"email\": \"demo@quenlor.test\"}"));
        }
    };
}

TEST_F (login, completedLoginHandsOverTheSession)
{
    const auto outcome = run ([] (const juce::String&) { completeLatestLogin(); });

    ASSERT_TRUE (outcome.finished);
    EXPECT_EQ (outcome.failure, "");
    EXPECT_GE (outcome.session.length(), 32);
    ASSERT_EQ (outcome.codesShown.size(), 1);
    EXPECT_EQ (outcome.codesShown[0].length(), 6);
}

TEST_F (login, badStartsEndWithTheirMessages)
{
    const auto prefix = reference->loginPrefix();
    const std::pair<juce::String, const char*> cases[] {
        { "{\"ok\": true, \"loginId\": \"x\", \"url\": \"https://elsewhere.test/login\", \"code\": \"123456\"}",
          "The licence server sent an unexpected login address." },
        { "{\"ok\": true, \"loginId\": \"x\", \"url\": \"" + prefix.toUpperCase() + "?id=x\", \"code\": \"123456\"}",
          "The licence server sent an unexpected login address." },
        { "{\"ok\": true, \"loginId\": \"x\", \"url\": \"" + prefix + "\", \"code\": \"12345\"}",
          "The licence server didn't send a login code." },
        { "{\"ok\": true, \"loginId\": \"x\", \"url\": \"" + prefix + "\", \"code\": \"1234567\"}",
          "The licence server didn't send a login code." },
        { "{\"ok\": true, \"loginId\": \"x\", \"url\": \"" + prefix + "\", \"code\": \"12a456\"}",
          "The licence server didn't send a login code." },
        { "{\"ok\": false, \"error\": \"Logins are paused.\"}", "Logins are paused." },
    };

    for (const auto& [reply, expected] : cases)
    {
        reference->setReply (200, reply);
        const auto outcome = run();
        EXPECT_EQ (outcome.failure, expected) << reply;
        EXPECT_TRUE (outcome.codesShown.isEmpty()) << reply;
    }

    reference->setFault ("html-status");
    EXPECT_EQ (run().failure, "The licence server sent a reply we couldn't read (error 502).");
}

TEST_F (login, pollingEndsOnFailureOrAfterItsLimit)
{
    auto outcome = run ([] (const juce::String&) { reference->setFault ("html-status"); });
    EXPECT_EQ (outcome.failure, "The licence server sent a reply we couldn't read (error 502).");
    EXPECT_TRUE (outcome.session.isEmpty());

    reference->setFault ("");
    outcome = run ([] (const juce::String&) { reference->setReply (200, "{\"ok\": true, \"done\": true, \"session\": \"\"}"); }, 3);
    EXPECT_EQ (outcome.failure, "The login timed out. Please try again.");

    reference->setFault ("");
    outcome = run ({}, 3);
    EXPECT_EQ (outcome.failure, "The login timed out. Please try again.");
}

TEST_F (login, cancelledLoginStopsWithoutAWord)
{
    auto cancel = std::make_shared<std::atomic<bool>> (false);
    juce::String cancelledId;
    const auto outcome = run ([&] (const juce::String&)
    {
        cancelledId = reference->get ("/test/last-login")["loginId"].toString();
        cancel->store (true);
    }, 300, cancel);

    EXPECT_FALSE (outcome.finished);
    EXPECT_EQ (outcome.codesShown.size(), 1);

    // A new login straight after runs to its end on its own login, even when
    // the cancelled one is completed in the browser meanwhile.
    const auto next = run ([&] (const juce::String&)
    {
        const auto latest = reference->get ("/test/last-login")["loginId"].toString();
        EXPECT_NE (latest, cancelledId);
        reference->post ("/test/complete-login", juce::JSON::parse ("{\"loginId\": \"" + cancelledId
                                                                    + "\", \"email\": \"old@quenlor.test\"}"));
        reference->post ("/test/complete-login", juce::JSON::parse ("{\"loginId\": \"" + latest
                                                                    + "\", \"email\": \"demo@quenlor.test\"}"));
    });

    ASSERT_TRUE (next.finished);
    EXPECT_EQ (next.failure, "");
    EXPECT_EQ (next.codesShown.size(), 1);

    juce::var reply;
    ASSERT_TRUE (callServer ("/v1/account", object ({ { "session", next.session } }), reply, nullptr).wasOk());
    EXPECT_EQ (reply["email"].toString(), "demo@quenlor.test") << "the new login's own session";
}

// A whole visit: a login given up, one completed in the browser, an install
// from the catalog that only a session sees, an uninstall and a logout.
TEST_F (login, theSupportLogHoldsEveryOutcomeButNoSecret)
{
    SandboxHome sandbox;
    auto cancel = std::make_shared<std::atomic<bool>> (false);
    run ([&] (const juce::String&) { cancel->store (true); }, 300, cancel);

    juce::String loginId;
    const auto outcome = run ([&] (const juce::String&)
    {
        loginId = reference->get ("/test/last-login")["loginId"].toString();
        completeLatestLogin();
    });
    ASSERT_TRUE (outcome.session.isNotEmpty());

    Product reverb;

    for (const auto& product : fetchCatalog ("beta", outcome.session).products)
        if (product.name == "Lumen Reverb")
            reverb = product;

    ASSERT_TRUE (reverb.id.isNotEmpty());
    auto finished = std::make_shared<std::atomic<bool>> (false);
    InstallJob job (reverb, true, [] (const juce::String&, double) {}, [finished] (bool, const juce::String&) { *finished = true; });
    job.startThread();
    pumpMessagesUntil ([finished] { return finished->load(); });

    detectInstalledCopy (reverb);
    ProductActions::uninstall (reverb);
    endSession (outcome.session);

    const juce::StringArray expected {
        "login  failed  Login cancelled.",
        "login  ok  Logged in.",
        "install  " + reverb.id + "  none -> " + reverb.version + "  " + juce::String (reverb.size) + " bytes  ok  "
            "Installed version " + reverb.version + ". Rescan plug-ins in your DAW if it's open.",
        "uninstall  " + reverb.id + "  " + reverb.version + " -> none  ok  Uninstalled (moved to the Trash).",
        "logout  ok  Logged out.",
    };
    EXPECT_EQ (loggedOutcomes (10), expected);

    const auto everything = SupportLog::forThisUser().getFile().loadFileAsString();
    ASSERT_TRUE (loginId.isNotEmpty());

    for (const auto& secret : { outcome.session, loginId, reference->demoPassword() })
        EXPECT_FALSE (everything.contains (secret)) << secret;
}
