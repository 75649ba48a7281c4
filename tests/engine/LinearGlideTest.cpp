#include "engine/LinearGlide.h"
#include "engine/OnePoleSmoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    constexpr int step = 512;

    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

    LinearGlide glideTo (float target, int steps, float from = 0.0f)
    {
        LinearGlide glide;
        glide.target = from;
        glide.setLength (steps);
        glide.setTarget (target);
        return glide;
    }

    // The values of every sample of numSamples, taken in blocks of the given sizes in turn.
    std::vector<float> samplesInBlocks (LinearGlide glide, int numSamples, const std::vector<int>& blockSizes)
    {
        std::vector<float> values ((size_t) numSamples);
        size_t next = 0;
        for (int done = 0; done < numSamples;)
        {
            const int n = std::min (blockSizes[next++ % blockSizes.size()], numSamples - done);
            glide.fill (values.data() + done, n);
            done += n;
        }
        return values;
    }
}

TEST (LinearGlide, LengthsAreStepsOf512SamplesFromRateTimesSeconds)
{
    struct Case { float rate; double seconds; int steps; };
    const Case cases[] = {
        { 44100.0f, 0.0004, 17 }, { 48000.0f, 0.0004, 19 }, { 96000.0f, 0.0004, 38 }, { 192000.0f, 0.0004, 76 },
        { 44100.0f, 0.0005, 22 }, { 48000.0f, 0.0005, 24 }, { 96000.0f, 0.0005, 48 }, { 192000.0f, 0.0005, 96 },
        { 2400.0f, 0.0004, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (LinearGlide::lengthFor (c.rate, c.seconds), c.steps) << c.rate << " Hz, " << c.seconds << " s";
        const auto glide = glideTo (1.0f, LinearGlide::lengthFor (c.rate, c.seconds));
        EXPECT_EQ (glide.isMoving() ? glide.samplesLeft() : 0, c.steps * step) << c.rate << " Hz, " << c.seconds << " s";
    }
}

// At 512-sample blocks the value at each block's end is the block ramp's: the start plus one
// step (target - start) / length more per block, added up in float, then the target itself.
TEST (LinearGlide, At512SampleBlocksEachBlockEndsOnTheBlockRampsValue)
{
    struct Case { float from, to; int steps; };
    const Case cases[] = { { 0.0f, 1.0f, 17 }, { 1.0f, 0.0f, 19 }, { 0.52556f, 0.1f, 24 }, { 0.3f, 10.0f, 38 } };
    for (const auto& c : cases)
    {
        auto glide = glideTo (c.to, c.steps, c.from);
        auto perSample = glideTo (c.to, c.steps, c.from);
        const float blockStep = (c.to - c.from) / (float) c.steps;
        float expected = c.from;
        std::vector<float> block (step);
        for (int k = 1; k <= c.steps + 3; ++k)
        {
            expected = k <= c.steps ? expected + blockStep : c.to;
            EXPECT_TRUE (sameBits (glide.advance (step), expected)) << c.from << " to " << c.to << ", block " << k;
            perSample.fill (block.data(), step);
            EXPECT_TRUE (sameBits (block.back(), expected)) << c.from << " to " << c.to << ", block " << k;
        }
    }
}

// Sample by sample the glide moves on in equal steps: no step at a block edge, and the values
// lie on the straight line from the start to the target.
TEST (LinearGlide, ValuesMoveSampleBySampleOnAStraightLine)
{
    const int steps = 19;
    const float from = 1.0f, to = 0.25f;
    const auto values = samplesInBlocks (glideTo (to, steps, from), steps * step + 100, { step });
    const double slope = (double) (to - from) / (steps * step);
    for (int i = 0; i < steps * step; ++i)
    {
        ASSERT_NEAR (values[(size_t) i], from + slope * (i + 1), 1.0e-6) << "sample " << i;
        if (i >= 1)
        {
            ASSERT_NEAR (values[(size_t) i] - values[(size_t) i - 1], slope, 1.0e-7) << "sample " << i;
        }
    }
    for (int i = steps * step; i < (int) values.size(); ++i)
        ASSERT_TRUE (sameBits (values[(size_t) i], to)) << "sample " << i;
}

// The same glide taken in blocks of any size, also changing from block to block, gives the same
// values, sample for sample: the glide counts samples, not calls.
TEST (LinearGlide, AnyBlockSizesGiveTheSameValues)
{
    const int numSamples = 17 * step + 3000;
    const auto reference = samplesInBlocks (glideTo (1.0f, 17, 0.2f), numSamples, { step });
    struct Case { const char* name; std::vector<int> sizes; };
    const Case cases[] = {
        { "1", { 1 } }, { "64", { 64 } }, { "500", { 500 } }, { "8192", { 8192 } },
        { "changing", { 1, 700, 64, 8192, 3, 511, 513, 2048, 97 } },
    };
    for (const auto& c : cases)
    {
        const auto values = samplesInBlocks (glideTo (1.0f, 17, 0.2f), numSamples, c.sizes);
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE (sameBits (values[i], reference[i])) << c.name << ", sample " << i;
    }

    // A value per block (advance) is the value of the block's last sample.
    auto glide = glideTo (1.0f, 17, 0.2f);
    int done = 0;
    for (const int n : { 1, 700, 64, 3000, 3, 511, 513, 2048, 97, 4000 })
    {
        done += n;
        EXPECT_TRUE (sameBits (glide.advance (n), reference[(size_t) done - 1])) << "after " << done << " samples";
    }
}

// A new target starts a full-length glide from the value reached, wherever in a step it comes.
TEST (LinearGlide, ANewTargetGlidesTheFullLengthFromTheValueReached)
{
    auto glide = glideTo (1.0f, 17);
    const int before = 3 * 64 + 100;
    std::vector<float> first ((size_t) before);
    glide.fill (first.data(), before);
    const float reached = first.back();
    EXPECT_NEAR (reached, (float) before / (17.0f * step), 1.0e-6f);

    glide.setTarget (0.0f);
    EXPECT_EQ (glide.samplesLeft(), 17 * step);
    std::vector<float> second (17 * step + 10);
    glide.fill (second.data(), (int) second.size());
    for (int i = 0; i < 17 * step; ++i)
        ASSERT_NEAR (second[(size_t) i], reached * (1.0f - (float) (i + 1) / (17.0f * step)), 1.0e-6f) << "sample " << i;
    for (size_t i = 17 * step; i < second.size(); ++i)
        EXPECT_TRUE (sameBits (second[i], 0.0f)) << "sample " << i;
}

TEST (LinearGlide, TheSameTargetLeavesAGlideUnderWayUntouched)
{
    auto glide = glideTo (1.0f, 17);
    glide.advance (5 * step + 37);
    const LinearGlide before = glide;
    glide.setTarget (1.0f);
    EXPECT_EQ (glide.remaining, before.remaining);
    EXPECT_EQ (glide.phase, before.phase);
    EXPECT_EQ (glide.step, before.step);
    EXPECT_EQ (glide.current, before.current);
}

// Idle, a glide hands out its target exactly, whether it has arrived, never moved or had its
// length set; of zero length it jumps.
TEST (LinearGlide, AnIdleGlideHandsOutItsTargetExactly)
{
    struct Case { const char* name; LinearGlide glide; };
    auto arrived = glideTo (0.52556f, 19, 0.1f);
    arrived.advance (19 * step + 1);
    auto lengthSet = glideTo (0.3f, 17);
    lengthSet.advance (700);
    lengthSet.setLength (38);
    const Case cases[] = {
        { "arrived mid-block", arrived }, { "length set", lengthSet },
        { "zero length", glideTo (0.3f, LinearGlide::lengthFor (2400.0f, 0.0004)) },
    };
    for (auto c : cases)
    {
        EXPECT_FALSE (c.glide.isMoving()) << c.name;
        std::vector<float> values (1000);
        c.glide.fill (values.data(), (int) values.size());
        for (float v : values)
            ASSERT_TRUE (sameBits (v, c.glide.target)) << c.name;
        EXPECT_TRUE (sameBits (c.glide.advance (8192), c.glide.target)) << c.name;
    }
}

// A resting glide gives one value for every sample; a moving one a value per sample.
TEST (LinearGlide, PieceValuesHoldOneValueWhileAGlideRests)
{
    PieceValues values;
    auto resting = glideTo (0.7f, 0);
    values.take (resting, 300);
    EXPECT_TRUE (values.samples().isSteady());
    for (int i = 0; i < 300; i += 37)
        EXPECT_EQ (values.samples().at (i), 0.7f);

    auto moving = glideTo (1.0f, 17);
    values.take (moving, 300);
    EXPECT_FALSE (values.samples().isSteady());
    EXPECT_NEAR (values.samples().at (299), 300.0f / (17.0f * step), 1.0e-6f);
}

// A smoother moved piece by piece takes its steps every 512 samples, whatever the pieces: after
// each step's end its state is the plain steps' own, bit for bit, so it comes to rest exactly
// where they do (pieces shorter than 512 samples once stopped short of that: at 48 kHz the right
// echo came 18 samples early in blocks of one sample). In between, its value lies on the straight
// line between the two steps' ends.
TEST (LinearGlide, ASmootherMovedByPiecesTakesTheStepsOfWholeOnes)
{
    const auto prepared = []
    {
        OnePoleSmoother smoother { 1.33f };
        smoother.setSampleRate (48000.0f, 625.0);
        return smoother;
    };

    // The plain steps until they no longer move the value: about 180 at this pole.
    auto plain = prepared();
    std::vector<float> ends { plain.value };
    while (ends.size() < 2 || ends.back() != ends[ends.size() - 2])
        ends.push_back (plain.next());
    ASSERT_GT (ends.size(), 100u);
    EXPECT_NEAR (ends.back(), 1.33f, 1.0e-6f);

    const int totalSamples = ((int) ends.size() - 1) * step;

    for (const int piece : { 1, 3, 64, 100, 511, step, 700 })
    {
        auto smoother = prepared();
        int done = 0, notOnSteps = -1, offTheLine = -1;
        for (; done + piece <= totalSamples && notOnSteps < 0 && offTheLine < 0; done += piece)
        {
            const float reached = smoother.advance (piece);
            const int steps = (done + piece) / step, into = (done + piece) % step;
            if (! sameBits (smoother.value, ends[(size_t) steps]))
                notOnSteps = done + piece;
            const double line = ends[(size_t) steps] + ((double) ends[(size_t) steps + 1] - ends[(size_t) steps]) * into / step;
            if (std::abs (reached - line) > 1.0e-6)
                offTheLine = done + piece;
        }
        EXPECT_EQ (notOnSteps, -1) << "pieces of " << piece;
        EXPECT_EQ (offTheLine, -1) << "pieces of " << piece;
        smoother.advance (totalSamples + step - done);
        EXPECT_TRUE (sameBits (smoother.value, ends.back())) << "pieces of " << piece << ": " << smoother.value;
    }
}
