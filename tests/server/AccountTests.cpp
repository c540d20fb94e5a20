#include "app/DataFolder.h"
#include "app/StoredSession.h"
#include "server/AccountCalls.h"
#include "server/ServerSettings.h"
#include "support/ReferenceServerTest.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace
{
    class account : public ReferenceServerTest
    {
    protected:
        SandboxHome sandbox;
    };
}

TEST_F (account, validSessionGivesTheEmail)
{
    const auto session = reference->logIn();
    ASSERT_TRUE (session.isNotEmpty());

    const auto outcome = fetchAccount (session);
    EXPECT_EQ (outcome.failure, "");
    EXPECT_EQ (outcome.account.email, "demo@quenlor.test");
    EXPECT_FALSE (outcome.loggedOut);
}

TEST_F (account, endedSessionIsForgotten)
{
    const auto session = reference->logIn();
    ASSERT_TRUE (writeSessionFile (session));
    ASSERT_TRUE (reference->endSession (session));

    const auto outcome = fetchAccount (session);
    EXPECT_TRUE (outcome.loggedOut);
    EXPECT_FALSE (outcome.failure.isEmpty());
    EXPECT_FALSE (sessionFile().exists());

    ASSERT_TRUE (writeSessionFile (session));
    reference->setReply (401, "{\"ok\": false, \"loggedOut\": true}");
    const auto silent = fetchAccount (session);
    EXPECT_EQ (silent.failure, "The licence server said no.");
    EXPECT_TRUE (silent.loggedOut);
    EXPECT_FALSE (sessionFile().exists());
}

TEST_F (account, otherFailuresKeepTheSession)
{
    ASSERT_TRUE (writeSessionFile ("kept"));

    reference->setReply (200, "{\"ok\": true}");
    const auto noEmail = fetchAccount ("kept");
    EXPECT_EQ (noEmail.failure, "");
    EXPECT_EQ (noEmail.account.email, "");

    ServerSettings::pointAtTestServer ("http://127.0.0.1:1", reference->loginPrefix(), reference->publicKey());
    const auto offline = fetchAccount ("kept");
    EXPECT_EQ (offline.failure, "Couldn't reach the licence server. Check your internet connection.");
    EXPECT_FALSE (offline.loggedOut);
    EXPECT_TRUE (sessionFile().exists());
}

TEST_F (account, logoutForgetsTheSessionWhateverTheServerSays)
{
    const auto session = reference->logIn();
    ASSERT_TRUE (writeSessionFile (session));
    endStoredSession();
    EXPECT_FALSE (sessionFile().exists());
    EXPECT_TRUE (fetchAccount (session).loggedOut) << "the server ended the session too";

    ASSERT_TRUE (writeSessionFile ("offline"));
    ServerSettings::pointAtTestServer ("http://127.0.0.1:1", reference->loginPrefix(), reference->publicKey());
    endStoredSession();
    EXPECT_FALSE (sessionFile().exists());

    endStoredSession();
    EXPECT_FALSE (sessionFile().exists());
}
