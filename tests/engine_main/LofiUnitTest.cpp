/*
 * Checks the lo-fi unit's parts (the quantiser, the sample-and-hold reducer and the whole
 * LofiUnit) against plain models written out here. referenceQuantise and ReferenceLofi restate the
 * rounding, hold and envelope-compander steps one sample at a time. The tests compare the engine
 * classes with these models, either bit for bit or within one grid step. Other tests pin down what
 * the models leave open: the envelope floor, recovery from non-finite input, independence from
 * block size, and that filters passed into LofiUnit::process give the same samples and states as
 * running them first.
 */
#include "engine/LofiUnit.h"

#include "StereoFilters.h"
#include "common/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    using TestSignals::sameBits;

    // The grid step and rounding as written out: halves away from zero, in double precision.
    float referenceQuantise (float x, float levels)
    {
        // Shifts the range -1..1 to 0..2, so grid points are k / levels - 1. At 2 bits (levels 3),
        // -1 + 0.5 / 3 becomes 0.1667; times 3 that is 0.5, which rounds to 1 and comes back as -1
        // + 1 / 3.
        x = x + 1.0f;
        x = x * levels;
        const double d = x;
        // floor (d + 0.5) above zero and ceil (d - 0.5) below it both round a half away from zero.
        // Working in double means the +/- 0.5 adds no float rounding.
        x = (float) (d > 0.0 ? std::floor (d + 0.5) : std::ceil (d - 0.5));
        x = x * (1.0f / levels);
        return x - 1.0f;
    }

    // The one-pole coefficient of a cutoff, in float: x = 6.283184 f T 0.5,
    // t = (0.333333 x^3 + 0.133333 x^5 + x) (2 / T) T 0.5, g = t / (t + 1).
    float onePoleCoefficient (float cutoff, float rate)
    {
        const float inverseRate = 1.0f / rate;
        const float x = 6.283184f * cutoff * inverseRate * 0.5f;
        // (2 / inverseRate) x inverseRate x 0.5 is one apart from float rounding, and is kept so
        // the float result follows the same operations. At 16 Hz and 44.1 kHz, x is about 0.00114
        // and g = t / (t + 1) is about 0.001138.
        const float t = (0.333333f * x * x * x + 0.133333f * x * x * x * x * x + x) * (2.0f / inverseRate) * inverseRate * 0.5f;
        return t / (t + 1.0f);
    }

    // A plain model of the unit: compander (its 16 Hz envelope filter stepped in the plain order
    // v = (x - s) g, y = s + v, s = v + y + bias), hold, quantiser, expansion by the envelope
    // divided by.
    struct ReferenceLofi
    {
        // These defaults describe 16 bits with no hold; the unit test overwrites levels and
        // increment for each case.
        float levels = 65535.0f;
        float increment = 1.0f;
        // phase starts at 1, so the first sample is always taken. The envelopes start at 1, so
        // that sample passes undivided.
        float phase = 1.0f, held = 0.0f, heldEnvelope = 1.0f, envelope = 1.0f, state = 0.0f;
        float g = onePoleCoefficient (16.0f, 44100.0f);

        float next (float input)
        {
            // Divides by the previous sample's envelope, before the filter updates it, and keeps
            // that same e for expansion.
            const float e = envelope;
            const float x = input / e;
            const float v = (std::abs (x) - state) * g;
            const float y = state + v;
            state = v + y + 1.0e-25f;
            // The floor keeps the next division bounded; silence settles exactly on it.
            envelope = y > 0.00398107f ? y : 0.00398107f;

            // With increment 1 - 0.99 p, an increment of 1 takes every sample and 0.01 (full hold)
            // takes one in a hundred. The loop brings phase back below 1.
            phase += increment;
            if (phase >= 1.0f)
            {
                while (phase >= 1.0f)
                    phase -= 1.0f;
                // Holds the divided sample together with the envelope it was divided by, so the
                // expansion undoes exactly that division.
                held = x;
                heldEnvelope = e;
            }

            // The output changes only when a new sample is taken: it is the quantised held value
            // times its envelope.
            return referenceQuantise (held, levels) * heldEnvelope;
        }
    };


    // Uniform values from -amplitude to amplitude with a fixed seed, so each seed gives the same
    // sequence on every run.
    std::vector<float> noiseSamples (int n, float amplitude, int seed)
    {
        juce::Random random (seed);
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = amplitude * (2.0f * random.nextFloat() - 1.0f);
        return v;
    }
}

TEST (LofiQuantiser, LevelsFollowBitDepth)
{
    struct Case { int bits; float levels; };
    // levels = 2^bits - 1, so 16 bits gives 65535, 9 gives 511 and 2 gives 3.
    const Case cases[] = { { 16, 65535.0f }, { 9, 511.0f }, { 2, 3.0f } };
    for (const auto& c : cases)
    {
        LofiQuantiser q;
        q.setBits (c.bits);
        EXPECT_EQ (q.levels, c.levels) << c.bits << " bits";
        EXPECT_EQ (q.inverseLevels, 1.0f / c.levels) << c.bits << " bits";
    }
}

TEST (LofiQuantiser, RoundsHalvesAwayFromZeroOnTheGrid)
{
    struct Case { const char* name; int bits; float input; };
    // Inputs on and around the half step at 2 bits, below -1, and far outside -1..1.
    const Case cases[] = {
        { "minus one stays", 2, -1.0f },
        { "grid point stays", 2, -1.0f + 2.0f / 3.0f },
        { "half step goes up", 2, -1.0f + 0.5f / 3.0f },
        { "just below half step goes down", 2, -1.0f + 0.49f / 3.0f },
        { "below minus one goes away from zero", 4, -1.0f - 1.5f / 15.0f },
        { "far beyond one stays on the grid", 4, 37.3f },
        { "huge value passes", 16, 3.0e9f },
        { "negative huge value passes", 16, -3.0e9f },
    };
    for (const auto& c : cases)
    {
        LofiQuantiser q;
        q.setBits (c.bits);
        float x = c.input;
        q.quantiseBlock (&x, 1);
        // Compared bit for bit with the plain rounding, using the levels read back from the
        // quantiser.
        EXPECT_TRUE (sameBits (x, referenceQuantise (c.input, q.levels))) << c.name << ": " << x;
    }

    LofiQuantiser q;
    q.setBits (2);
    float half = -1.0f + 0.5f / 3.0f;
    q.quantiseBlock (&half, 1);
    // Worked case: 0.5 on the scaled grid rounds up to 1, giving -2/3.
    EXPECT_FLOAT_EQ (half, -1.0f + 1.0f / 3.0f);
}

TEST (LofiQuantiser, MatchesTheRoundingRuleOverManyValues)
{
    for (int bits : { 2, 5, 9, 16 })
    {
        LofiQuantiser q;
        q.setBits (bits);
        // Noise of +/- 300 reaches far past -1..1. The seed is the bit depth, so each depth gets
        // its own values.
        auto values = noiseSamples (20000, 300.0f, bits);
        auto quantised = values;
        q.quantiseBlock (quantised.data(), (int) quantised.size());
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE (sameBits (quantised[i], referenceQuantise (values[i], q.levels))) << bits << " bits, value " << values[i];
    }
}

TEST (VekSampleRateReducer, HoldIncrementFollowsAmount)
{
    struct Case { float p; float increment; };
    // increment = 1 - 0.99 p, so p = 0.5 gives 0.505 and p = 1 gives 0.01, which comes out in
    // float as 0.0099999905.
    const Case cases[] = { { 0.0f, 1.0f }, { 1.0f, 0.0099999905f }, { 0.5f, 1.0f - 0.99f * 0.5f } };
    for (const auto& c : cases)
    {
        VekSampleRateReducer r;
        r.setAmount (c.p);
        EXPECT_FLOAT_EQ (r.increment, c.increment) << "p " << c.p;
        // A rate change must leave the increment as it was.
        r.setSampleRate (96000.0f);
        EXPECT_FLOAT_EQ (r.increment, c.increment) << "p " << c.p << " after a rate change";
    }
}

TEST (VekSampleRateReducer, TakesOneSampleInAHundredAtFullAmount)
{
    VekSampleRateReducer r;
    r.setAmount (1.0f);
    std::vector<float> ramp (5000), companion (5000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i, companion[i] = -(float) i;
    // The split at 1234, not a multiple of 100, forces the hold phase to carry across calls.
    r.processBlock (ramp.data(), companion.data(), 1234);
    r.processBlock (ramp.data() + 1234, companion.data() + 1234, (int) ramp.size() - 1234);
    for (size_t i = 0; i < ramp.size(); ++i)
    {
        // At full hold, the output at i is the ramp value at the last take, 100 x floor (i / 100);
        // samples 0, 100, 200, ... are the ones taken.
        ASSERT_EQ (ramp[i], (float) (100 * (i / 100))) << "sample " << i;
        ASSERT_EQ (companion[i], -ramp[i]) << "sample " << i;
    }
}

TEST (VekSampleRateReducer, TakesEverySampleAtZeroAmount)
{
    VekSampleRateReducer r;
    r.setAmount (0.0f);
    auto v = noiseSamples (1000, 1.0f, 3), w = noiseSamples (1000, 1.0f, 4);
    auto out = v, outW = w;
    // An increment of 1 takes every sample, so the output must equal the input exactly.
    r.processBlock (out.data(), outW.data(), (int) out.size());
    EXPECT_EQ (out, v);
    EXPECT_EQ (outW, w);
}

// The unit's envelope filter takes the engine's one one-pole step, whose state update is grouped
// for speed and so rounds apart from the plain order: a sample can land on the neighbouring grid
// point (one grid step times its envelope away), rarely; every other sample agrees within a few
// float steps.
TEST (LofiUnit, MatchesThePlainModelWithinOneGridStep)
{
    struct Case { const char* name; int bits; float p; float amplitude; };
    const Case cases[] = {
        { "defaults", 16, 0.0f, 0.5f },
        { "9 bits, light hold", 9, 0.3f, 0.8f },
        { "2 bits, full hold", 2, 1.0f, 0.2f },
        { "loud input", 4, 0.7f, 40.0f },
    };
    for (const auto& c : cases)
    {
        LofiUnit unit;
        unit.setSampleRate (44100.0f);
        unit.setBitDepth (c.bits);
        unit.setHoldAmount (c.p);
        ReferenceLofi refL, refR;
        for (auto* ref : { &refL, &refR })
        {
            // The models get the unit's settings: levels 2^bits - 1 and increment 1 - 0.99 p.
            ref->levels = (float) ((1 << c.bits) - 1);
            ref->increment = 1.0f - 0.99f * c.p;
        }

        auto left = noiseSamples (6000, c.amplitude, 11);
        auto right = noiseSamples (6000, c.amplitude, 12);
        std::vector<float> expectedL, expectedR, gridL, gridR;
        for (size_t i = 0; i < left.size(); ++i)
        {
            expectedL.push_back (refL.next (left[i]));
            // One grid step in output units: the quantiser's step of 1 / levels, expanded by the
            // envelope the held sample was divided by.
            gridL.push_back (refL.heldEnvelope / refL.levels);
            expectedR.push_back (refR.next (right[i]));
            gridR.push_back (refR.heldEnvelope / refR.levels);
        }

        // Block sizes run 1, 4, 13, 40, 121, ... (size x 3 + 1), so state has to carry from tiny
        // blocks into large ones.
        for (int start = 0, size = 1; start < (int) left.size(); start += size, size = size * 3 + 1)
        {
            const int n = std::min (size, (int) left.size() - start);
            unit.process (left.data() + start, right.data() + start, n);
        }

        int onNeighbouringPoint = 0;
        const auto check = [&] (float actual, float expected, float gridStep, const char* side, size_t i)
        {
            // A relative tolerance for float rounding, plus a tiny absolute term so that an
            // expected zero still has a nonzero margin.
            const float rounding = 1.0e-5f * std::abs (expected) + 1.0e-30f;
            const float difference = std::abs (actual - expected);
            // Every sample must stay within one grid step (with 0.1 % slack) plus rounding of the
            // plain model's value.
            ASSERT_LE (difference, gridStep * 1.001f + rounding) << c.name << ", " << side << " sample " << i << ": " << actual << " vs " << expected;
            // Counts the samples that are farther off than rounding alone explains.
            onNeighbouringPoint += difference > rounding ? 1 : 0;
        };

        for (size_t i = 0; i < left.size(); ++i)
        {
            check (left[i], expectedL[i], gridL[i], "left", i);
            check (right[i], expectedR[i], gridR[i], "right", i);
        }
        // Both channels: at most one sample in twenty (at 16 bits, where the grid is finest, about
        // one in fifty lands on the neighbouring point).
        EXPECT_LE (onNeighbouringPoint, (int) (2 * left.size()) / 20) << c.name;
    }
}

TEST (LofiUnit, SilenceDrivesTheEnvelopeToItsFloor)
{
    LofiUnit unit;
    unit.setSampleRate (48000.0f);
    std::vector<float> left (48000, 0.0f), right (48000, 0.0f);
    unit.process (left.data(), right.data(), (int) left.size());
    // Exact equality: the envelope is clamped onto the floor value, not merely brought close to
    // it.
    EXPECT_EQ (unit.envelopeLeft, 0.00398107f);
    EXPECT_EQ (unit.envelopeRight, 0.00398107f);
}

TEST (LofiUnit, SoundAfterSilenceDoesNotBurst)
{
    struct Case { float level; float hold; };
    const Case cases[] = { { 0.05f, 0.0f }, { 0.5f, 0.0f }, { 1.0f, 0.0f }, { 0.5f, 0.5f }, { 1.0f, 1.0f } };
    for (const auto& c : cases)
    {
        LofiUnit unit;
        unit.setSampleRate (44100.0f);
        unit.setHoldAmount (c.hold);
        auto signal = TestSignals::sine (88200, 440.0, 44100.0, c.level);
        // Clears the first second of both channels, so the envelope falls to its floor before the
        // sine starts.
        signal.clear (0, 44100);
        unit.process (signal.getWritePointer (0), signal.getWritePointer (1), signal.getNumSamples());
        const float peak = TestSignals::peak (signal);
        // The upper bound checks that expanding by the held envelope does not push the first
        // samples after silence above the sine's own level; the lower bound checks that the sound
        // does come through.
        EXPECT_LE (peak, c.level * 1.001f) << "level " << c.level << ", hold " << c.hold;
        EXPECT_GE (peak, c.level * 0.9f) << "level " << c.level << ", hold " << c.hold;
    }
}

TEST (LofiUnit, ConstantOneSettlesNearUnity)
{
    LofiUnit unit;
    unit.setSampleRate (44100.0f);
    std::vector<float> left (44100, 1.0f), right (44100, 1.0f);
    unit.process (left.data(), right.data(), (int) left.size());
    // A constant 1 drives the envelope to about 1, so the divided sample is about 1 and so is the
    // output.
    EXPECT_NEAR (unit.envelopeLeft, 1.0f, 0.01f);
    EXPECT_NEAR (left.back(), 1.0f, 1.0e-4f);
}

TEST (LofiUnit, LongBlockIsProcessedLikeShortOnes)
{
    LofiUnit whole, pieces;
    for (auto* unit : { &whole, &pieces })
    {
        unit->setSampleRate (44100.0f);
        unit->setBitDepth (6);
        unit->setHoldAmount (0.4f);
    }
    auto a = noiseSamples (30000, 0.7f, 5), b = noiseSamples (30000, 0.7f, 6);
    auto c = a, d = b;
    // All 30000 samples in one call against blocks of 512, the last of which is 304 long; both
    // channels are compared exactly.
    whole.process (a.data(), b.data(), (int) a.size());
    for (int start = 0; start < (int) c.size(); start += 512)
        pieces.process (c.data() + start, d.data() + start, std::min (512, (int) c.size() - start));
    EXPECT_EQ (a, c);
    EXPECT_EQ (b, d);
}

TEST (LofiUnit, RecoversFromNonFiniteInput)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
    {
        LofiUnit unit;
        unit.setSampleRate (44100.0f);
        // Full hold, so a bad value can be held for up to a hundred samples.
        unit.setHoldAmount (1.0f);
        auto signal = TestSignals::sine (4096, 300.0, 44100.0, 0.5f);
        // The left channel gets the bad value at 10 and the right at 20, both inside the first
        // 512-sample call.
        signal.setSample (0, 10, bad);
        signal.setSample (1, 20, bad);
        unit.process (signal.getWritePointer (0), signal.getWritePointer (1), 512);
        unit.process (signal.getWritePointer (0, 512), signal.getWritePointer (1, 512), 4096 - 512);
        EXPECT_TRUE (TestSignals::allFinite (signal, 512)) << bad;
        // And the sound is back: the held sine at its own level again.
        EXPECT_NEAR (signal.getMagnitude (0, 2048, 2048), 0.5f, 0.05f) << bad;
        // The right channel too: its bad sample came later, but the sine still returns at 0.5.
        EXPECT_NEAR (signal.getMagnitude (1, 2048, 2048), 0.5f, 0.05f) << bad;
    }
}

TEST (LofiUnit, FiltersRunInItsLoopGiveTheResultOfFilteringFirst)
{
    struct Case { const char* name; int bits; float p; float firstGain; float secondGain; int blockSize; };
    const Case cases[] = {
        { "16 bits, no hold, unity gains", 16, 0.0f, 1.0f, 1.0f, 512 },
        { "5 bits, light hold, drive and level", 5, 0.3f, 2.5f, 0.2f, 37 },
        { "2 bits, full hold, odd blocks", 2, 1.0f, 1.0f, 0.7f, 3 },
    };
    for (const auto& c : cases)
    {
        LofiUnit fused, alone;
        // Two filter sets with the same settings: one is fed into the unit's loop and one runs
        // ahead of a separate unit, so their states can be compared at the end.
        StereoFilters fusedFilters (44100.0f, 150.0f, 5000.0f), firstFilters (44100.0f, 150.0f, 5000.0f);
        for (auto* unit : { &fused, &alone })
        {
            unit->setSampleRate (44100.0f);
            unit->setBitDepth (c.bits);
            unit->setHoldAmount (c.p);
        }

        auto left = noiseSamples (9000, 0.6f, 21), right = noiseSamples (9000, 0.6f, 22);
        auto expectedL = left, expectedR = right;
        for (int start = 0; start < (int) left.size(); start += c.blockSize)
        {
            const int n = std::min (c.blockSize, (int) left.size() - start);
            // Reference order: filter the whole block first, then run the lo-fi unit over it.
            firstFilters.step (c.firstGain, c.secondGain).processBlock (expectedL.data() + start, expectedR.data() + start, n);
            alone.process (expectedL.data() + start, expectedR.data() + start, n);
            // step is called once per block on each filter set, keeping the two sets in step; the
            // value it returns is handed to process.
            fused.process (left.data() + start, right.data() + start, n, fusedFilters.step (c.firstGain, c.secondGain));
        }

        for (size_t i = 0; i < left.size(); ++i)
        {
            // Bit for bit: running the filters inside the loop must not change a single rounding.
            ASSERT_TRUE (sameBits (left[i], expectedL[i])) << c.name << ", left sample " << i;
            ASSERT_TRUE (sameBits (right[i], expectedR[i])) << c.name << ", right sample " << i;
        }
        // The filter states and both envelopes must also end identical, so the next block would
        // start from the same state.
        EXPECT_EQ (fusedFilters.states(), firstFilters.states()) << c.name;
        EXPECT_EQ (fused.envelopeLeft, alone.envelopeLeft) << c.name;
        EXPECT_EQ (fused.envelopeRight, alone.envelopeRight) << c.name;
    }
}
