#include "engine/BlockRamp.h"

#include <gtest/gtest.h>

TEST (BlockRamp, LengthsInBlocksFollowRateTimesSeconds)
{
    struct Case { float rate; double seconds; int expected; };
    const Case cases[] = {
        { 44100.0f, 0.0004, 17 }, { 48000.0f, 0.0004, 19 }, { 96000.0f, 0.0004, 38 }, { 192000.0f, 0.0004, 76 },
        { 44100.0f, 0.0005, 22 }, { 48000.0f, 0.0005, 24 }, { 96000.0f, 0.0005, 48 }, { 192000.0f, 0.0005, 96 },
        { 2400.0f, 0.0004, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (BlockRamp::lengthFor (c.rate, c.seconds), c.expected) << c.rate << " Hz, " << c.seconds << " s";
}
