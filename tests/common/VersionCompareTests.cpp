#include "common/VersionCompare.h"

#include <gtest/gtest.h>

TEST (common, versionsCompareByNumericParts)
{
    struct Case { const char* a; const char* b; int expected; };
    const Case cases[] {
        { "1.10", "1.9", 1 },
        { "1.2", "1.2.0", 0 },
        { "", "0.0", 0 },
        { "1.2-beta", "1.2", 0 },
        { "b2", "1", -1 },
        { "2", "10", -1 },
        { "?", "1.0", -1 },
        { "1..2", "1.0.2", 0 },
        { " 7", "7", 0 },
        { "-1", "0", -1 },
        { "0.4.2", "0.4.10", -1 },
        { "99999999999999999999", "1", 1 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (compareVersions (c.a, c.b), c.expected) << "'" << c.a << "' vs '" << c.b << "'";
        EXPECT_EQ (compareVersions (c.b, c.a), -c.expected) << "'" << c.b << "' vs '" << c.a << "'";
    }
}
