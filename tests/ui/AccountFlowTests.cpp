#include "server/AccountCalls.h"
#include "server/ServerSettings.h"
#include "storage/DataFolder.h"
#include "storage/StoredSession.h"
#include "support/MessagePump.h"
#include "support/ReferenceServerTest.h"
#include "support/Sandbox.h"
#include "ui/Probes.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{
    const char* const invitation =
        "Log in with your Quenlor store account to see your beta products and keep your plug-ins up to date.";
    const char* const unreadable502 = "The licence server sent a reply we couldn't read (error 502).";

    // The main component's login and account flows against the reference
    // server, with the questions it asks kept instead of shown.
    class accountFlow : public ReferenceServerTest
    {
    protected:
        SandboxHome sandbox;
        std::vector<std::pair<juce::String, MainComponentProbe::Question>> asked;
        std::unique_ptr<MainComponent> component;

        MainComponent& open()
        {
            component = std::make_unique<MainComponent>();
            MainComponentProbe::keepQuestions (*component, asked);
            MainComponentProbe::controller (*component).setLoginPollInterval (10ms);
            waitUntilIdle();
            return *component;
        }

        void waitUntilIdle()
        {
            pumpMessagesUntil ([this]
            {
                auto& c = *component;
                return ! MainComponentProbe::catalogLoading (c)
                    && MainComponentProbe::controller (c).getAccountTone() != MainComponentProbe::Tone::working;
            });
        }

        static void pump (int milliseconds = 100)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        }

        juce::String buttonText() const
        {
            return MainComponentProbe::accountButton (*component).getButtonText();
        }

        void clickAccountButton()
        {
            MainComponentProbe::accountButton (*component).onClick();
        }

        // Starts a login and waits for its code; returns the code the server holds.
        juce::String startLogin()
        {
            clickAccountButton();
            const auto questions = asked.size();
            pumpMessagesUntil ([&] { return asked.size() > questions; });
            EXPECT_EQ (asked.size(), questions + 1) << "the code box was shown";
            return reference->get ("/test/last-login")["code"].toString();
        }

        static void completeLatestLogin (const juce::String& email = "demo@quenlor.test")
        {
            const auto latest = reference->get ("/test/last-login");
            reference->post ("/test/complete-login", juce::JSON::parse ("{\"loginId\": \"" + latest["loginId"].toString()
                                                                        + "\", \"email\": \"" + email + "\"}"));
        }

        void expectLoggedOutWith (const juce::String& stripText)
        {
            auto& c = *component;
            EXPECT_EQ (buttonText(), "Log in");
            EXPECT_TRUE (MainComponentProbe::session (c).isEmpty());
            EXPECT_TRUE (MainComponentProbe::shownEmail (c).isEmpty());
            EXPECT_EQ (MainComponentProbe::stripText (c), stripText);
            EXPECT_EQ (MainComponentProbe::accountBox (c).getHeight(), 40) << "the strip, not the code panel";
        }
    };
}

TEST_F (accountFlow, aLoginShowsItsCodeThenTheAccount)
{
    auto& c = open();
    const auto code = startLogin();

    EXPECT_EQ (asked.back().first, "Your login code:  " + code.substring (0, 3) + " " + code.substring (3));
    EXPECT_EQ (buttonText(), "Cancel login");
    EXPECT_EQ (MainComponentProbe::accountBox (c).getHeight(), 78);

    completeLatestLogin();
    pumpMessagesUntil ([&] { return MainComponentProbe::shownEmail (c).isNotEmpty(); });
    EXPECT_EQ (MainComponentProbe::shownEmail (c), "demo@quenlor.test");
    EXPECT_EQ (buttonText(), "Log out");
    EXPECT_EQ (readSessionToken(), MainComponentProbe::session (c));
    EXPECT_TRUE (MainComponentProbe::stripText (c).isEmpty());
}

TEST_F (accountFlow, aCancelledLoginIsForgottenWhateverFinishesItLater)
{
    open();
    const struct { const char* name; std::function<void()> cancel; } ways[] {
        { "account button", [&] { clickAccountButton(); } },
        { "code box",       [&] { asked.back().second (0); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        startLogin();
        way.cancel();
        expectLoggedOutWith ("Login cancelled.");

        // The browser side finishing afterwards changes nothing.
        completeLatestLogin();
        pump (300);
        expectLoggedOutWith ("Login cancelled.");
        EXPECT_FALSE (sessionFile().exists());
    }
}

TEST_F (accountFlow, theBoxOfAnEarlierLoginLeavesANewerOneAlone)
{
    auto& c = open();
    startLogin();
    auto earlierBox = asked.back().second;
    clickAccountButton();

    const auto code = startLogin();
    earlierBox (0);
    EXPECT_EQ (buttonText(), "Cancel login");
    EXPECT_EQ (MainComponentProbe::controller (c).getLoginCode().removeCharacters (" "), code);

    completeLatestLogin();
    pumpMessagesUntil ([&] { return MainComponentProbe::shownEmail (c).isNotEmpty(); });
    EXPECT_EQ (buttonText(), "Log out");
}

TEST_F (accountFlow, nothingArrivesOnceTheWindowIsGone)
{
    open();
    startLogin();
    component.reset();

    completeLatestLogin();
    pump (300);
    EXPECT_FALSE (sessionFile().exists());
}

TEST_F (accountFlow, aFailedLoginShowsItsErrorAndRemovesThePanel)
{
    auto& c = open();
    startLogin();
    ASSERT_EQ (MainComponentProbe::accountBox (c).getHeight(), 78);

    reference->setFault ("html-status");
    pumpMessagesUntil ([&] { return ! MainComponentProbe::controller (c).isLoginRunning(); });
    expectLoggedOutWith (unreadable502);
    EXPECT_EQ (MainComponentProbe::controller (c).getAccountTone(), MainComponentProbe::Tone::error);
}

TEST_F (accountFlow, aLoginThatCannotBeStoredSaysSo)
{
    // A file where the data folder should be: the session can't be written.
    sandbox.writeFile ("Library/Application Support/Quenlor/Quenlor Plugins", "in the way");

    auto& c = open();
    startLogin();
    completeLatestLogin();
    pumpMessagesUntil ([&] { return MainComponentProbe::shownEmail (c).isNotEmpty(); });

    EXPECT_EQ (buttonText(), "Log out");
    EXPECT_EQ (MainComponentProbe::stripText (c), ManagerController::sessionNotStored);
    EXPECT_EQ (MainComponentProbe::controller (c).getAccountTone(), MainComponentProbe::Tone::error);
}

TEST_F (accountFlow, aSessionTheServerEndedLogsOut)
{
    const auto session = reference->logIn();
    ASSERT_TRUE (writeSessionFile (session));
    ASSERT_TRUE (reference->endSession (session));

    auto& c = open();
    EXPECT_EQ (buttonText(), "Log in");
    EXPECT_TRUE (MainComponentProbe::session (c).isEmpty());
    EXPECT_FALSE (sessionFile().exists());
    EXPECT_EQ (MainComponentProbe::controller (c).getAccountTone(), MainComponentProbe::Tone::error);
    EXPECT_TRUE (MainComponentProbe::stripText (c).isNotEmpty());
    EXPECT_NE (MainComponentProbe::stripText (c), invitation);
}

TEST_F (accountFlow, aNetworkFailureKeepsTheSessionAndTheEmail)
{
    ASSERT_TRUE (writeSessionFile (reference->logIn()));
    auto& c = open();
    ASSERT_EQ (MainComponentProbe::shownEmail (c), "demo@quenlor.test");

    ServerSettings::pointAtTestServer ("http://127.0.0.1:1", reference->loginPrefix(), reference->publicKey());
    MainComponentProbe::clickRefresh (c);
    waitUntilIdle();

    EXPECT_EQ (MainComponentProbe::stripText (c), "Couldn't reach the licence server. Check your internet connection.");
    EXPECT_EQ (MainComponentProbe::shownEmail (c), "demo@quenlor.test");
    EXPECT_EQ (buttonText(), "Log out");
    EXPECT_TRUE (sessionFile().exists());
}

TEST_F (accountFlow, logoutForgetsTheSessionBeforeTheServerAnswers)
{
    const auto session = reference->logIn();
    ASSERT_TRUE (writeSessionFile (session));
    auto& c = open();

    reference->setFault ("no-answer");
    clickAccountButton();
    EXPECT_FALSE (sessionFile().exists()) << "gone before the server is asked";
    EXPECT_EQ (MainComponentProbe::footerStatus (c), "Logging out...");

    reference->setFault ("");
    pumpMessagesUntil ([&] { return buttonText() == "Log in"; });
    expectLoggedOutWith (invitation);
    EXPECT_TRUE (fetchAccount (session).loggedOut) << "the server ended it too";
}

TEST_F (accountFlow, aFailedCatalogAfterAGoodOneReplacesTheList)
{
    auto& c = open();
    ASSERT_GT (MainComponentProbe::rows (c).size(), 0);

    reference->setFault ("html-status");
    MainComponentProbe::clickRefresh (c);
    waitUntilIdle();

    EXPECT_TRUE (MainComponentProbe::rows (c).isEmpty());
    EXPECT_FALSE (MainComponentProbe::catalogError (c).isEmpty());
    EXPECT_TRUE (MainComponentProbe::footerStatus (c).isEmpty()) << "no longer checking for updates";
}

TEST_F (accountFlow, noInvitationWhileTheBrowserOpens)
{
    auto& c = open();
    ASSERT_EQ (MainComponentProbe::stripText (c), invitation);

    clickAccountButton();
    EXPECT_EQ (MainComponentProbe::footerStatus (c), "Opening your browser...");
    EXPECT_TRUE (MainComponentProbe::stripText (c).isEmpty());
    EXPECT_TRUE (MainComponentProbe::accountBox (c).isEmpty());
    EXPECT_FALSE (MainComponentProbe::accountStrip (c).isVisible());
    clickAccountButton();
}
