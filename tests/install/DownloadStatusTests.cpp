#include "install/DownloadStatus.h"
#include "install/TimeLeftEstimate.h"

#include <gtest/gtest.h>

TEST (downloadStatus, saysTheAmountTheTotalAndTheTimeLeftWhileTheSizeIsKnown)
{
    constexpr juce::int64 mb = 1024 * 1024;

    const struct { juce::int64 received, total; std::optional<double> left; const char* expected; } cases[] {
        { 120 * mb, 480 * mb, 118.0, "Downloading... 120.0 MB of 480.0 MB, about 2 min left" },
        { 120 * mb, 480 * mb, std::nullopt, "Downloading... 120.0 MB of 480.0 MB" },
        { 300 * 1024, 3 * mb / 2, 0.4, "Downloading... 300.0 KB of 1.5 MB, about 5 s left" },
        { 3 * mb, juce::int64 (6) << 30, 4500.0, "Downloading... 3.0 MB of 6.0 GB, about 1 h 15 min left" },
        { 10 * mb, 0, 10.0, "Downloading..." },
        { 10 * mb, -1, std::nullopt, "Downloading..." },
        { 12 * mb, 10 * mb, 0.0, "Downloading... 10.0 MB of 10.0 MB, about 5 s left" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (downloadStatusText (c.received, c.total, c.left), c.expected);
}

TEST (downloadStatus, roundsTheTimeLeftCoarsely)
{
    const struct { double seconds; const char* expected; } cases[] {
        { 0.0, "about 5 s left" },
        { 41.0, "about 45 s left" },
        { 55.5, "about 1 min left" },
        { 89.0, "about 1 min left" },
        { 91.0, "about 2 min left" },
        { 3569.0, "about 59 min left" },
        { 3600.0, "about 1 h left" },
        { 7300.0, "about 2 h left" },
        { 7460.0, "about 2 h 5 min left" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (timeLeftText (c.seconds), c.expected) << c.seconds;
}

TEST (downloadStatus, theEstimateWaitsASecondThenFollowsTheSpeedSmoothly)
{
    constexpr juce::int64 total = 100'000'000;
    TimeLeftEstimate estimate;

    // A resumed download: the kept bytes are not counted as speed.
    estimate.add (10.0, 50'000'000);
    estimate.add (10.5, 50'500'000);
    EXPECT_FALSE (estimate.secondsLeft (total).has_value());
    EXPECT_FALSE (estimate.bytesPerSecondNow().has_value());

    estimate.add (11.0, 51'000'000);
    ASSERT_TRUE (estimate.secondsLeft (total).has_value());
    EXPECT_NEAR (*estimate.secondsLeft (total), 49.0, 0.01);
    EXPECT_NEAR (estimate.bytesPerSecondNow().value_or (0.0), 1'000'000.0, 1.0);

    // A pause of the line for half a second moves the estimate a little, not
    // to the figure of that moment alone.
    estimate.add (11.5, 51'000'000);
    EXPECT_GT (*estimate.secondsLeft (total), 49.0);
    EXPECT_LT (*estimate.secondsLeft (total), 60.0);

    // A download that starts again from nothing waits another second.
    estimate.add (12.0, 1'000'000);
    EXPECT_FALSE (estimate.secondsLeft (total).has_value());
}

TEST (downloadStatus, bytesThatComeWithinOneTickOfTheClockAllCount)
{
    TimeLeftEstimate estimate;
    juce::int64 received = 0;

    // 1 MB a second, in ten pieces each tenth of a second, all in the same tick.
    for (int tenth = 0; tenth <= 100; ++tenth)
        for (int piece = 0; piece < 10; ++piece)
            estimate.add (tenth / 10.0, received += 10'000);

    ASSERT_TRUE (estimate.secondsLeft (received + 50'000'000).has_value());
    EXPECT_NEAR (*estimate.secondsLeft (received + 50'000'000), 50.0, 2.5);
}

TEST (downloadStatus, aStallSaysItIsWaitingAndTheEstimateStartsAgainAfterIt)
{
    constexpr juce::int64 mb = 1024 * 1024;
    constexpr juce::int64 total = 100 * mb;
    TimeLeftEstimate estimate;
    juce::int64 received = 0;
    double seconds = 0.0;

    const auto run = [&] (double forSeconds, juce::int64 bytesPerTick)
    {
        for (const auto until = seconds + forSeconds; seconds < until;)
            estimate.add (seconds += 0.5, received += bytesPerTick);
    };

    run (10.0, mb / 2);
    EXPECT_EQ (downloadStatusText (estimate, received, total), "Downloading... 10.0 MB of 100.0 MB, about 2 min left");

    // Nothing for a moment is a line that pauses; for a few seconds, a server that waits.
    run (2.0, 0);
    EXPECT_FALSE (estimate.isWaiting());
    run (1.5, 0);
    EXPECT_TRUE (estimate.isWaiting());
    EXPECT_EQ (downloadStatusText (estimate, received, total), "Waiting for the server... 10.0 MB of 100.0 MB");
    EXPECT_FALSE (estimate.bytesPerSecondNow().has_value());

    // A tenth of the speed after the gap: the old speed is forgotten.
    run (0.5, mb / 20);
    EXPECT_FALSE (estimate.secondsLeft (total).has_value());
    run (2.0, mb / 20);
    ASSERT_TRUE (estimate.secondsLeft (total).has_value());
    EXPECT_NEAR (*estimate.secondsLeft (total), static_cast<double> (total - received) / (mb / 10), 1.0);
}
