#pragma once

#include "support/ReferenceServer.h"

#include <gtest/gtest.h>

/** A test fixture on the test program's one reference server: the client
    points at it before each test, and every test starts and ends without a
    fault. Derive a fixture named after the suite from it. */
class ReferenceServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()     { reference = &ReferenceServer::shared(); }

    void SetUp() override
    {
        ASSERT_TRUE (reference->isRunning());
        ASSERT_TRUE (reference->setFault (""));
        reference->pointClientHere();
    }

    void TearDown() override  { reference->setFault (""); }

    static inline ReferenceServer* reference = nullptr;
};
