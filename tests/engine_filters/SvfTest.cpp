/*
 * Checks the state-variable post-filter's measured steady-state response against Expected::svfGain
 * for its rest state, cutoff mapping, morph crossfade, resonance damping and cutoff modulation,
 * and checks that switched-off sources ignore whatever the modulation buffer holds. Each case
 * builds a fresh unit, sets parameters before setSampleRate, wraps it in UnitDriver and probes a
 * few frequencies through expectResponse.
 */
#include "FilterResponse.h"

#include "engine/PostFilterSvf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

    // Setting indices 0..4 in the unit's own order, passed straight to setParameter as ints.
    enum SvfSetting { cutoff, depthOne, depthTwo, resonance, morph };

    using Mix = Expected::SvfMix;

    // The base cutoff moved by the table offset for a modulation value m in -1 ... 1, limited
    // to 50 ... 18000 Hz.
    double modulatedCutoff (double baseHz, float m)
    {
        // Truncates |m| to a table index 0 ... 2047; m = 0.5 gives 1023, an offset of 100 x
        // 180^sqrt(1023/2048), about 3925 Hz, so a base of 948.7 Hz moves to about 4874 Hz. At m =
        // 0 the index is 0 and the offset is 100 Hz; at m = -1 the offset is about 17980 Hz and
        // the limit gives 50 Hz.
        const int index = (int) (std::abs (m) * 2047.0f);
        const double offset = 100.0 * std::pow (180.0, std::sqrt (index / 2048.0));
        return juce::jlimit (50.0, 18000.0, m >= 0.0f ? baseHz + offset : baseHz - offset);
    }

    // Every probe is compared with Expected::close, so tolerance is set in one place for all the
    // state-variable tests.
    void expectResponse (UnitDriver& driver, const char* name, double rate, double cutoffInHz, double damping,
                         const Mix& mix, std::initializer_list<double> probes)
    {
        for (const double hz : probes)
        {
            const double expected = Expected::svfGain (cutoffInHz, damping, mix, hz, rate);
            const double measured = driver.gainAt (hz, rate);
            EXPECT_TRUE (Expected::close (measured, expected))
                << name << ", " << rate << " Hz rate, at " << hz << " Hz: " << measured << " against " << expected;
        }
    }
}

// A unit given only a rate rests at 4000 Hz with damping 1 and a pure low-pass mix.
TEST (StateVariableFilter, RestsAsLowPassAt4000Hz)
{
    for (const double rate : rates)
    {
        PostFilterSvf svf;
        svf.setSampleRate ((float) rate);
        UnitDriver driver (svf);
        expectResponse (driver, "at rest", rate, 4000.0, 1.0, { 1, 0, 0 }, { 100.0, 2000.0, 4000.0, 8000.0, 16000.0 });
    }
}

// Values 0, 0.5 and 1 map to 50, about 948.7 and 18000 Hz under 50 x 360^v.
TEST (StateVariableFilter, CutoffFollowsItsMapping)
{
    for (const double rate : rates)
        for (const float value : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        {
            PostFilterSvf svf;
            svf.setParameter (cutoff, value);
            svf.setSampleRate ((float) rate);
            UnitDriver driver (svf);
            const auto name = "cutoff value " + juce::String (value);
            expectResponse (driver, name.toRawUTF8(), rate, Expected::svfCutoffHz (value), 1.0, { 1, 0, 0 },
                            { 30.0, 200.0, 1000.0, 5000.0, 15000.0 });
        }
}

// Round positions have fixed mixes: low only at 0, low and band at 0.75 each at 0.25, band only at
// 0.5, band and high at 0.75 each at 0.75, high only at 1; at 0.1 and 0.9 the expected mix comes
// from svfMix itself.
TEST (StateVariableFilter, MorphCrossfadesLowBandAndHigh)
{
    struct Case { float morph; Mix mix; };
    const Case cases[] = {
        { 0.0f, { 1, 0, 0 } },
        { 0.1f, Expected::svfMix (0.1f) },
        { 0.25f, { 0.75, 0.75, 0 } },
        { 0.5f, { 0, 1, 0 } },
        { 0.75f, { 0, 0.75, 0.75 } },
        { 0.9f, Expected::svfMix (0.9f) },
        { 1.0f, { 0, 0, 1 } },
    };
    // About 948.7 Hz, so probes lie on both sides of the corner.
    const float cutoffValue = 0.5f;

    for (const double rate : rates)
        for (const auto& c : cases)
        {
            PostFilterSvf svf;
            svf.setParameter (cutoff, cutoffValue);
            svf.setParameter (morph, c.morph);
            svf.setSampleRate ((float) rate);
            UnitDriver driver (svf);
            const auto name = "morph " + juce::String (c.morph);
            expectResponse (driver, name.toRawUTF8(), rate, Expected::svfCutoffHz (cutoffValue), 1.0, c.mix,
                            { 40.0, 300.0, 1000.0, 3000.0, 15000.0 });
        }
}

// A coarse check that needs no formula: a gain above 0.5 counts as passing, at 40, 1000 and 20000
// Hz.
TEST (StateVariableFilter, MorphMovesThePassBandFromLowToHigh)
{
    struct Case { float morph; bool lowPasses, centrePasses, highPasses; };
    const Case cases[] = { { 0.0f, true, true, false }, { 0.5f, false, true, false }, { 1.0f, false, true, true } };
    const double rate = 48000.0;

    for (const auto& c : cases)
    {
        PostFilterSvf svf;
        // 50 x 360^0.5088 is about 999 Hz.
        svf.setParameter (cutoff, 0.5088f); // about 1000 Hz
        // Damping 1 - sqrt(0.5), about 0.29, sharpens the band-pass peak at the corner.
        svf.setParameter (resonance, 0.5f);
        svf.setParameter (morph, c.morph);
        svf.setSampleRate ((float) rate);
        UnitDriver driver (svf);

        const auto passes = [] (double gain) { return gain > 0.5; };
        EXPECT_EQ (passes (driver.gainAt (40.0, rate)), c.lowPasses) << "morph " << c.morph << " at 40 Hz";
        EXPECT_EQ (passes (driver.gainAt (1000.0, rate)), c.centrePasses) << "morph " << c.morph << " at 1000 Hz";
        EXPECT_EQ (passes (driver.gainAt (20000.0, rate)), c.highPasses) << "morph " << c.morph << " at 20000 Hz";
    }
}

// Damping is 1 - sqrt(v) with a floor of 0.005: 0.9 gives about 0.051, while 0.9999 (0.00005) and
// 1.0 (0) both fall to the floor; the corner at value 0.6 is about 1710 Hz.
TEST (StateVariableFilter, ResonanceSetsTheDamping)
{
    struct Case { float value; double damping; };
    const Case cases[] = { { 0.0f, 1.0 }, { 0.5f, Expected::svfDamping (0.5) }, { 0.9f, Expected::svfDamping (0.9) },
                           { 0.9999f, 0.005 }, { 1.0f, 0.005 } };
    const float cutoffValue = 0.6f;

    for (const double rate : rates)
        for (const auto& c : cases)
        {
            PostFilterSvf svf;
            svf.setParameter (cutoff, cutoffValue);
            svf.setParameter (resonance, c.value);
            svf.setSampleRate ((float) rate);
            UnitDriver driver (svf);
            const double corner = Expected::svfCutoffHz (cutoffValue);
            const auto name = "resonance " + juce::String (c.value);
            expectResponse (driver, name.toRawUTF8(), rate, corner, c.damping, { 1, 0, 0 },
                            { corner / 2.0, corner, corner * 1.5 });
        }
}

// The cases pair depth settings 1, 0.75, 0.5 and 0 with depths 1, 0.125, 0 and -1; a source times
// its depth, summed over active sources and limited to -1 ... 1, picks the offset. Source two
// alone at -0.02 gives index 40, an offset of about 207 Hz, so a cutoff near 742 Hz; source one's
// 0.7 has no effect because its flag is off.
TEST (StateVariableFilter, ModulationMovesTheCutoff)
{
    struct Case
    {
        const char* name;
        float depthOneValue, depthTwoValue;
        float sourceOne, sourceTwo;
        bool oneOn, twoOn;
        double expectedCutoff;
    };

    const float base = 0.5f;
    const double baseHz = Expected::svfCutoffHz (base);
    const Case cases[] = {
        { "depth 1, source at -1: floor", 1.0f, 0.5f, -1.0f, 0.0f, true, false, 50.0 },
        { "depth -1, source at -1: ceiling", 0.0f, 0.5f, -1.0f, 0.0f, true, false, 18000.0 },
        { "depth 1, source at 0.5", 1.0f, 0.5f, 0.5f, 0.0f, true, false, modulatedCutoff (baseHz, 0.5f) },
        { "depth 0.125, source at 1", 0.75f, 0.5f, 1.0f, 0.0f, true, false, modulatedCutoff (baseHz, 0.125f) },
        { "depth 1, source at 0 adds the table's first entry", 1.0f, 0.5f, 0.0f, 0.0f, true, false, modulatedCutoff (baseHz, 0.0f) },
        { "source two alone at -0.02", 0.5f, 1.0f, 0.7f, -0.02f, false, true, modulatedCutoff (baseHz, -0.02f) },
        { "both sources summed", 1.0f, 1.0f, 0.3f, 0.4f, true, true, modulatedCutoff (baseHz, 0.3f + 0.4f) },
        { "both sources limited to -1", 1.0f, 1.0f, -0.8f, -0.8f, true, true, 50.0 },
        { "both sources limited to 1, cutoff ceiling", 1.0f, 1.0f, 0.8f, 0.8f, true, true, 18000.0 },
        { "depth 0 leaves the source unused", 0.5f, 0.5f, -1.0f, -1.0f, true, true, baseHz },
        { "source flags off", 1.0f, 1.0f, -1.0f, -1.0f, false, false, baseHz },
    };

    for (const double rate : rates)
        for (const auto& c : cases)
        {
            PostFilterSvf svf;
            svf.setParameter (cutoff, base);
            svf.setParameter (depthOne, c.depthOneValue);
            svf.setParameter (depthTwo, c.depthTwoValue);
            svf.setSampleRate ((float) rate);
            UnitDriver driver (svf);
            driver.setModulation (c.sourceOne, c.sourceTwo, c.oneOn, c.twoOn);
            expectResponse (driver, c.name, rate, c.expectedCutoff, 1.0, { 1, 0, 0 }, { 30.0, 500.0, 3000.0, 12000.0 });
        }
}

// Depths of +1 and -1 would let either source move the cutoff, so any read of the modulation
// buffer would show: one unit gets zeros, the other NaN and huge values, and with both flags off
// their outputs must agree exactly over 40 blocks.
TEST (StateVariableFilter, SourcesSwitchedOffIgnoreTheModulationBuffer)
{
    constexpr int blockSize = 256;
    PostFilterSvf quiet, noisy;
    juce::AudioBuffer<float> zero (2, blockSize), garbage (2, blockSize);
    zero.clear();

    for (int i = 0; i < blockSize; ++i)
        for (int ch = 0; ch < 2; ++ch)
            garbage.setSample (ch, i, i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : 1.0e30f * (float) (i - 100));

    for (auto* svf : { &quiet, &noisy })
    {
        svf->setParameter (cutoff, 0.4f);
        svf->setParameter (depthOne, 1.0f);
        svf->setParameter (depthTwo, 0.0f);
    }

    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
        for (int i = 0; i < blockSize; ++i)
            for (int ch = 0; ch < 2; ++ch)
                a.setSample (ch, i, std::sin (0.05f * (float) (block * blockSize + i)));
        b.makeCopyOf (a);

        quiet.process (a.getWritePointer (0), a.getWritePointer (1), zero, false, false, blockSize);
        noisy.process (b.getWritePointer (0), b.getWritePointer (1), garbage, false, false, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "block " << block << ", sample " << i;
    }
}
