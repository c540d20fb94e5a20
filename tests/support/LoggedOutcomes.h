#pragma once

#include "storage/SupportLog.h"

#include <gtest/gtest.h>

#include <regex>

/** The newest entries of the user's support log without what changes from
    run to run, its time and its duration: "update  glass-organ  2.0.0 -> 2.1.0
    1234 bytes  ok  Installed version 2.1.0. ...". Each time must be UTC. */
inline juce::StringArray loggedOutcomes (int count)
{
    juce::StringArray outcomes;

    for (const auto& line : SupportLog::forThisUser().lastEntries (count))
    {
        auto fields = juce::StringArray::fromTokens (line.replace ("  ", "\t"), "\t", {});
        EXPECT_TRUE (std::regex_match (fields[0].toStdString(), std::regex (R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << line;
        fields.remove (0);

        for (int index = fields.size(); --index >= 0;)
            if (fields[index].endsWith (" s") && fields[index].dropLastCharacters (2).containsOnly ("0123456789."))
                fields.remove (index);

        outcomes.add (fields.joinIntoString ("  "));
    }

    return outcomes;
}
