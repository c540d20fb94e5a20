#include "server/AccountCalls.h"
#include "server/ServerSettings.h"
#include "support/ReferenceServerTest.h"

#include <gtest/gtest.h>

namespace
{
    class account : public ReferenceServerTest
    {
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

TEST_F (account, endedSessionIsReportedAsLoggedOut)
{
    const auto session = reference->logIn();
    ASSERT_TRUE (reference->endSession (session));

    const auto outcome = fetchAccount (session);
    EXPECT_TRUE (outcome.loggedOut);
    EXPECT_FALSE (outcome.failure.isEmpty());

    reference->setReply (401, "{\"ok\": false, \"loggedOut\": true}");
    const auto silent = fetchAccount (session);
    EXPECT_EQ (silent.failure, "The licence server said no.");
    EXPECT_TRUE (silent.loggedOut);
}

TEST_F (account, otherFailuresAreNotALogout)
{
    reference->setReply (200, "{\"ok\": true}");
    const auto noEmail = fetchAccount ("kept");
    EXPECT_EQ (noEmail.failure, "");
    EXPECT_EQ (noEmail.account.email, "");

    ServerSettings::pointAtTestServer ("http://127.0.0.1:1", reference->loginPrefix(), reference->publicKey());
    const auto offline = fetchAccount ("kept");
    EXPECT_EQ (offline.failure, "Couldn't reach the licence server. Check your internet connection.");
    EXPECT_FALSE (offline.loggedOut);
}

TEST_F (account, logoutEndsTheSessionAtTheServer)
{
    const auto session = reference->logIn();
    endSession (session);
    EXPECT_TRUE (fetchAccount (session).loggedOut);
}
