#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

// A sandbox that couldn't be made must never fall back to the real home.
TEST (sandbox, aTemporaryFolderThatCantBeMadeStopsTheTest)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_DEATH (makeTemporaryFolder ("/nonexistent-quenlor-parent/test-XXXXXX"), "couldn't make a temporary folder");

    const auto made = makeTemporaryFolder ("/tmp/quenlor-sandbox-XXXXXX");
    EXPECT_TRUE (made.isDirectory());
    made.deleteRecursively();
}
