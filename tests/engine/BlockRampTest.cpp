/*
 * Tests BlockRamp: its length from rate and seconds, and the values nextValue steps through after
 * setTarget, setLength or a repeated target. The expected values show a ramp moving in equal steps
 * from where it stands, landing exactly on its target and then holding there.
 */
#include "engine/BlockRamp.h"

#include <gtest/gtest.h>

TEST (BlockRamp, LengthsInBlocksFollowRateTimesSeconds)
{
    struct Case { float rate; double seconds; int expected; };
    // The expected lengths are rate times seconds rounded down: 44100 × 0.0004 = 17.64 gives 17,
    // 192000 × 0.0004 = 76.8 gives 76, and 2400 × 0.0004 = 0.96 gives 0.
    const Case cases[] = {
        { 44100.0f, 0.0004, 17 }, { 48000.0f, 0.0004, 19 }, { 96000.0f, 0.0004, 38 }, { 192000.0f, 0.0004, 76 },
        { 44100.0f, 0.0005, 22 }, { 48000.0f, 0.0005, 24 }, { 96000.0f, 0.0005, 48 }, { 192000.0f, 0.0005, 96 },
        { 2400.0f, 0.0004, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (BlockRamp::lengthFor (c.rate, c.seconds), c.expected) << c.rate << " Hz, " << c.seconds << " s";
}

TEST (BlockRamp, RampsInEqualStepsAndEndsExactlyOnTarget)
{
    BlockRamp ramp;
    ramp.setLength (17);
    ramp.setTarget (1.0f);

    for (int k = 1; k <= 17; ++k)
        EXPECT_NEAR (ramp.nextValue(), k / 17.0f, 1.0e-6f) << "step " << k;

    for (int k = 18; k <= 20; ++k)
        EXPECT_EQ (ramp.nextValue(), 1.0f) << "call " << k;
}

TEST (BlockRamp, SameTargetLeavesARampInProgressUntouched)
{
    BlockRamp ramp;
    ramp.setLength (17);
    ramp.setTarget (1.0f);
    for (int k = 0; k < 5; ++k)
        ramp.nextValue();

    // A copy is taken so that every field can be compared after the repeated setTarget.
    const BlockRamp before = ramp;
    ramp.setTarget (1.0f);

    EXPECT_EQ (ramp.remaining, before.remaining);
    EXPECT_EQ (ramp.step, before.step);
    EXPECT_EQ (ramp.current, before.current);
}

TEST (BlockRamp, NewTargetStartsAFullRampFromWhereItStands)
{
    BlockRamp ramp;
    ramp.setLength (17);
    ramp.setTarget (1.0f);
    for (int k = 0; k < 5; ++k)
        ramp.nextValue();

    const float reached = ramp.current;
    ramp.setTarget (0.0f);

    // The new ramp takes all 17 steps again, each a seventeenth of the distance still to go.
    EXPECT_EQ (ramp.remaining, 17);
    EXPECT_NEAR (ramp.nextValue(), reached - reached / 17.0f, 1.0e-6f);
    for (int k = 2; k <= 17; ++k)
        ramp.nextValue();
    EXPECT_EQ (ramp.nextValue(), 0.0f);
}

TEST (BlockRamp, ZeroLengthJumps)
{
    BlockRamp ramp;
    // A length of 0 (2400 Hz at 0.4 ms) makes the first nextValue return the target.
    ramp.setLength (BlockRamp::lengthFor (2400.0f, 0.0004));
    ramp.setTarget (0.3f);
    EXPECT_EQ (ramp.nextValue(), 0.3f);
}

TEST (BlockRamp, SetLengthEndsARampAtItsTarget)
{
    BlockRamp ramp;
    ramp.setLength (17);
    ramp.setTarget (1.0f);
    ramp.nextValue();
    ramp.setLength (38);
    EXPECT_FALSE (ramp.isMoving());
    EXPECT_EQ (ramp.nextValue(), 1.0f);
}
