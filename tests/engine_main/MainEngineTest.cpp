#include "ReferenceLimiter.h"
#include "common/EngineHarness.h"
#include "common/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace EngineHarness;

namespace
{
    using TestSignals::sameBits;

    double rmsOf (const juce::AudioBuffer<float>& b, int ch, int from, int to) { return TestSignals::rms (b.getReadPointer (ch), from, to); }

    // The output of a freshly built, settled engine for the given input.
    juce::AudioBuffer<float> render (std::initializer_list<Setting> settings, const juce::AudioBuffer<float>& input,
                                     double rate = 44100.0, int blockSize = 512)
    {
        auto engine = make (rate, blockSize, settings);
        settle (*engine, rate, blockSize, 1.0);
        auto output = input;
        run (*engine, output, blockSize);
        return output;
    }

    constexpr double duckerSlope = 0.02003467 - 1.0;
}

//==============================================================================
TEST (MainEngine, WetAtZeroAndDryAtOnePassTheInputBitForBit)
{
    struct Case { const char* name; double rate; int blockSize; bool everyStage; };
    const Case cases[] = {
        { "defaults, 44.1 kHz, 512", 44100.0, 512, false },
        { "defaults, 48 kHz, 64", 48000.0, 64, false },
        { "every stage but the limiter, 96 kHz, 1000", 96000.0, 1000, true },
    };
    for (const auto& c : cases)
    {
        auto engine = make (c.rate, c.blockSize, { { "output_wet", 0.0f }, { "output_dry", 1.0f } });
        if (c.everyStage)
        {
            apply (*engine, everyStageOn);
            apply (*engine, { { "output_limit", 0.0f } });
        }
        settle (*engine, c.rate, c.blockSize, 0.5);
        const auto input = noise ((int) c.rate, 0.8f, 1);
        auto output = input;
        run (*engine, output, c.blockSize);
        EXPECT_TRUE (sameBits (input, output)) << c.name;
    }
}

TEST (MainEngine, DryAndWetFollowTheLevelCurve)
{
    const auto input = noise (44100, 0.5f, 2);
    const auto fullWet = render ({ { "output_dry", 0.0f }, { "output_wet", 1.0f } }, input);
    EXPECT_GT (rmsOf (fullWet, 0, 22050, 44100), 0.01);

    for (float v : { 0.0f, 0.25f, 0.5f, 0.8f, 1.0f })
    {
        const float gain = levelCurve (v);
        const auto dryOnly = render ({ { "output_dry", v }, { "output_wet", 0.0f } }, input);
        const auto wetOnly = render ({ { "output_dry", 0.0f }, { "output_wet", v } }, input);
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                ASSERT_EQ (dryOnly.getSample (ch, i), input.getSample (ch, i) * gain) << "dry " << v << ", sample " << i;
                ASSERT_EQ (wetOnly.getSample (ch, i), fullWet.getSample (ch, i) * gain) << "wet " << v << ", sample " << i;
            }
        }
    }
    EXPECT_NEAR (levelCurve (0.8f), 0.52556f, 1.0e-5f);
}

// The dry level glides sample by sample over floor (0.0004 x rate) steps of 512 samples, at any
// block size, also for a block longer than the work buffers: sample i of the glide is at
// 1 - (i + 1) / (steps x 512), so at blocks of 512 each block ends on the block ramp's value.
TEST (MainEngine, DryLevelGlidesSampleBySampleOverItsTime)
{
    struct Case { double rate; int blockSize; int steps; };
    const Case cases[] = { { 44100.0, 64, 17 }, { 48000.0, 512, 19 }, { 96000.0, 1, 38 }, { 44100.0, 20000, 17 } };
    for (const auto& c : cases)
    {
        auto engine = make (c.rate, 64, { { "output_wet", 0.0f } });
        ASSERT_LT (engine->workBufferLength(), 20000);
        settle (*engine, c.rate, 64, 0.2);
        engine->parameterChanged ("output_dry", 0.0f);
        const int glideSamples = c.steps * 512;
        juce::AudioBuffer<float> ones (2, glideSamples + 1000);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 1.0f, ones.getNumSamples());
        run (*engine, ones, c.blockSize);
        for (int i = 0; i < ones.getNumSamples(); ++i)
        {
            const float expected = i < glideSamples ? 1.0f - (float) (i + 1) / (float) glideSamples : 0.0f;
            ASSERT_NEAR (ones.getSample (0, i), expected, 1.0e-5f) << c.rate << " Hz, blocks of " << c.blockSize << ", sample " << i;
            ASSERT_EQ (ones.getSample (1, i), ones.getSample (0, i)) << c.rate << " Hz, blocks of " << c.blockSize << ", sample " << i;
            if (c.blockSize == 512 && (i + 1) % 512 == 0 && i < glideSamples)
            {
                ASSERT_NEAR (ones.getSample (0, i), 1.0f - (float) ((i + 1) / 512) / (float) c.steps, 1.0e-6f) << c.rate << " Hz, block end " << i;
            }
        }
        EXPECT_EQ (ones.getSample (0, glideSamples), 0.0f) << c.rate;
    }
}

TEST (MainEngine, RateChangeEndsTheRampsAndTheSameRateDoesNot)
{
    struct Case { double newRate; bool endsRamp; };
    const Case cases[] = { { 48000.0, true }, { 44100.0, false } };
    for (const auto& c : cases)
    {
        auto engine = make (44100.0, 64, { { "output_wet", 0.0f } });
        settle (*engine, 44100.0, 64, 0.2);
        engine->parameterChanged ("output_dry", 0.0f);
        juce::AudioBuffer<float> ones (2, 64 * 3);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 1.0f, ones.getNumSamples());
        run (*engine, ones, 64);
        engine->prepareToPlay (c.newRate, 64);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 1.0f, ones.getNumSamples());
        run (*engine, ones, 64);
        // Three blocks of 64 before the preparation: the next sample is the 193rd of 17 x 512.
        if (c.endsRamp)
            EXPECT_EQ (ones.getSample (0, 0), 0.0f) << c.newRate;
        else
            EXPECT_NEAR (ones.getSample (0, 0), 1.0f - 193.0f / (17.0f * 512.0f), 1.0e-6f) << c.newRate;
    }
}

TEST (MainEngine, SettingsWithoutSoundEffectChangeNothing)
{
    const auto input = noise (44100, 0.5f, 3);
    const auto reference = render ({}, input);
    struct Case { const char* name; std::initializer_list<Setting> settings; };
    const Case cases[] = {
        { "bypass parameter", { { "output_bypass", 1.0f } } },
        { "lo-fi settings while off", { { "lofi_bitreduce", 1.0f }, { "lofi_downsamp", 1.0f }, { "lofi_prepost", 0.0f } } },
        { "ducker settings while off", { { "ducker_sens", 1.0f }, { "ducker_source", 0.0f }, { "ducker_attack", 0.0f } } },
        { "modulation amounts", { { "output_drymod1", 0.9f }, { "output_wetmod2", 0.1f }, { "input_hp_mod1", 1.0f } } },
        { "unknown and non-finite", { { "no_such_id", 1.0f }, { "output_dry", std::numeric_limits<float>::quiet_NaN() } } },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (sameBits (render (c.settings, input), reference)) << c.name;
}

//==============================================================================
TEST (MainEngine, LofiMappings)
{
    struct Case { float v; int bits; float hold; };
    const Case cases[] = { { 0.0f, 16, 0.0f }, { 0.25f, 9, 0.57434918f }, { 0.5f, 6, 0.75785828f }, { 1.0f, 2, 1.0f } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (Tavrel_MainEngine::lofiBitsFor (c.v), c.bits) << c.v;
        EXPECT_NEAR (Tavrel_MainEngine::lofiHoldFor (c.v), c.hold, 1.0e-6f) << c.v;
    }
}

TEST (MainEngine, LofiBitDepthTakesEachOfItsFifteenSteps)
{
    // (int) (14 (1 - sqrt v) + 2): 16 bits at 0 alone, then n bits for
    // (1 - (n - 1) / 14)^2 < v <= (1 - (n - 2) / 14)^2. The single-precision root keeps n at the
    // float nearest each upper end, even where that float lies a step above it.
    constexpr double stepInside = 1.0e-6;

    EXPECT_EQ (Tavrel_MainEngine::lofiBitsFor (0.0f), 16);
    EXPECT_EQ (Tavrel_MainEngine::lofiBitsFor (1.0e-9f), 15);

    for (int n = 2; n <= 15; ++n)
    {
        const auto lowerEnd = juce::square (1.0 - (n - 1) / 14.0), upperEnd = juce::square (1.0 - (n - 2) / 14.0);

        for (const auto v : { lowerEnd + stepInside, upperEnd - stepInside, upperEnd })
            EXPECT_EQ (Tavrel_MainEngine::lofiBitsFor ((float) v), n) << v;
    }
}

TEST (MainEngine, LofiHoldChangesTheOutputEveryHundredSamples)
{
    constexpr int blockSize = 300;
    auto engine = make (44100.0, blockSize, { { "lofi_onoff", 1.0f }, { "lofi_downsamp", 1.0f }, { "output_dry", 0.0f } });
    settle (*engine, 44100.0, blockSize, 3.0);
    const int processedBefore = (int) (44100.0 * 3.0);
    auto output = noise (44100, 0.5f, 4);
    run (*engine, output, blockSize);

    // The first echo of the noise arrives after 0.32 s; from then on every take changes the output.
    const int echoArrives = 14000;
    int changes = 0;
    for (int i = 1; i < output.getNumSamples(); ++i)
    {
        const bool changed = output.getSample (0, i) != output.getSample (0, i - 1);
        const bool takeAt = (processedBefore + i) % 100 == 0;
        ASSERT_TRUE (! changed || takeAt) << "sample " << i;
        changes += changed && i > echoArrives ? 1 : 0;
    }
    EXPECT_GE (changes, (output.getNumSamples() - echoArrives) / 100 - 1);
}

TEST (MainEngine, LofiBitDepthSetsTheGrain)
{
    // The quantisation error grows with the grid step 1 / (2^bits - 1).
    const auto input = noise (44100, 0.5f, 5);
    const auto clean = render ({}, input);
    auto errorFor = [&] (float bitReduce) {
        const auto reduced = render ({ { "lofi_onoff", 1.0f }, { "lofi_bitreduce", bitReduce } }, input);
        double error = 0.0, signal = 0.0;
        for (int i = 22050; i < 44100; ++i)
        {
            const double d = reduced.getSample (0, i) - clean.getSample (0, i);
            error += d * d;
            signal += (double) clean.getSample (0, i) * clean.getSample (0, i);
        }
        return std::sqrt (error / signal);
    };
    const double sixteenBits = errorFor (0.0f), nineBits = errorFor (0.25f), twoBits = errorFor (1.0f);
    EXPECT_GT (sixteenBits, 0.0);
    EXPECT_NEAR (std::log2 (nineBits / sixteenBits), std::log2 (65535.0 / 511.0), 1.0);
    EXPECT_NEAR (std::log2 (twoBits / nineBits), std::log2 (511.0 / 3.0), 1.5);
}

TEST (MainEngine, LofiBeforeTheDelayHoldsTheDelayInput)
{
    constexpr int blockSize = 100;
    auto preLofi = make (44100.0, blockSize, { { "lofi_onoff", 1.0f }, { "lofi_downsamp", 1.0f }, { "lofi_prepost", 0.0f },
                                               { "output_dry", 0.0f } });
    auto noLofi = make (44100.0, blockSize, { { "output_dry", 0.0f } });
    for (auto* engine : { preLofi.get(), noLofi.get() })
        settle (*engine, 44100.0, blockSize, 3.0);

    // An impulse halfway between two takes never reaches the delay.
    auto pre = TestSignals::impulse (44100, 50, 1.0f);
    auto off = pre;
    run (*preLofi, pre, blockSize);
    run (*noLofi, off, blockSize);
    EXPECT_GT (TestSignals::peak (off), 0.1f);
    EXPECT_LT (TestSignals::peak (pre), 0.005f);

    // Held steps go through the delay's filters, so the output is not held itself.
    auto output = noise (44100, 0.5f, 12);
    run (*preLofi, output, blockSize);
    int changesBetweenTakes = 0;
    for (int i = 20000; i < 44100; ++i)
        changesBetweenTakes += (i % 100 != 0 && output.getSample (0, i) != output.getSample (0, i - 1)) ? 1 : 0;
    EXPECT_GT (changesBetweenTakes, 5000);
}

//==============================================================================
namespace
{
    // A square wave at a quarter of the rate: its magnitude is constant, so a key taken from it
    // is steady, and it passes the wet path's filters.
    juce::AudioBuffer<float> steadyMagnitude (int numSamples, float amplitude)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, (i % 4 < 2 ? amplitude : -amplitude));
        return buffer;
    }

    double duckerGainFor (float amplitude, float sensitivityValue)
    {
        const double sensitivity = 1.95 * levelCurve (sensitivityValue);
        const double over = std::max (0.0, 20.0 * std::log10 (amplitude * sensitivity) + 40.0);
        return std::pow (10.0, duckerSlope * over / 20.0);
    }
}

TEST (MainEngine, DuckerFollowsItsCurveForASteadyKey)
{
    struct Case { float amplitude; float sensitivity; };
    const Case cases[] = { { 0.5f, 0.5f }, { 0.1f, 1.0f }, { 1.0f, 1.0f }, { 0.02f, 0.3f }, { 0.001f, 0.5f } };
    for (const auto& c : cases)
    {
        const auto input = steadyMagnitude (3 * 48000, c.amplitude);
        const std::initializer_list<Setting> common = { { "ducker_source", 0.0f }, { "ducker_sens", c.sensitivity },
                                                        { "ducker_attack", 0.2f }, { "output_dry", 0.0f } };
        auto plain = make (48000.0, 512, common);
        auto ducked = make (48000.0, 512, common);
        apply (*ducked, { { "ducker_onoff", 1.0f } });
        auto plainOut = input, duckedOut = input;
        run (*plain, plainOut, 512);
        run (*ducked, duckedOut, 512);
        const int from = 2 * 48000, to = 3 * 48000;
        const double ratio = rmsOf (duckedOut, 0, from, to) / rmsOf (plainOut, 0, from, to);
        const double expected = duckerGainFor (c.amplitude, c.sensitivity);
        EXPECT_NEAR (ratio, expected, expected * 1.0e-3) << c.amplitude << ", sensitivity " << c.sensitivity;
    }
    EXPECT_NEAR (duckerGainFor (1.0f, 1.0f), 0.0057, 0.0001);
}

TEST (MainEngine, DuckerKeyFromTheDryCopyIsSilentWhenTheDryLevelIsZero)
{
    const auto input = noise (2 * 44100, 0.7f, 6);
    const auto undisturbed = render ({ { "output_dry", 0.0f } }, input);
    const auto keyFromDry = render ({ { "output_dry", 0.0f }, { "ducker_onoff", 1.0f }, { "ducker_source", 1.0f } }, input);
    const auto keyFromInput = render ({ { "output_dry", 0.0f }, { "ducker_onoff", 1.0f }, { "ducker_source", 0.0f } }, input);
    EXPECT_TRUE (sameBits (keyFromDry, undisturbed));
    EXPECT_LT (rmsOf (keyFromInput, 0, 44100, 88200), 0.1 * rmsOf (undisturbed, 0, 44100, 88200));
}

TEST (MainEngine, DuckerAttackAndReleaseFollowTheirTimes)
{
    // The key is the input: silence, a steady key for 3 s, silence again. A 30 ms delay with
    // strong feedback keeps the wet signal going, so the ratio of ducked to plain output is the
    // ducker's gain.
    constexpr double rate = 48000.0;
    constexpr float amplitude = 0.1f;
    const int keyOn = 24000, keyOff = keyOn + 3 * 48000, end = keyOff + 5 * 48000;
    struct Case { float attack; float release; };
    const Case cases[] = { { 0.5f, 0.5f }, { 1.0f, 1.0f }, { 0.7f, 0.2f } };
    for (const auto& c : cases)
    {
        const std::initializer_list<Setting> common = {
            { "output_dry", 0.0f }, { "ducker_source", 0.0f }, { "ducker_sens", 1.0f }, { "ducker_attack", c.attack },
            { "ducker_release", c.release }, { "simple_timerange", 0.0f }, { "simple_delaytime", 0.0f },
            { "delayshared_feedback", 1.0f }
        };
        auto plain = make (rate, 256, common);
        auto ducked = make (rate, 256, common);
        apply (*ducked, { { "ducker_onoff", 1.0f } });

        auto plainOut = steadyMagnitude (end, amplitude);
        plainOut.clear (0, keyOn);
        plainOut.clear (keyOff, plainOut.getNumSamples() - keyOff);
        auto duckedOut = plainOut;
        run (*plain, plainOut, 256);
        run (*ducked, duckedOut, 256);

        const double over = 20.0 * std::log10 (amplitude * 1.95) + 40.0;
        const double attackSamples = (3.0 + 497.0 * levelCurve (c.attack)) * rate / 1000.0;
        const double releaseSamples = (60.0 + 1940.0 * levelCurve (c.release)) * rate / 1000.0;
        const double attackCoefficient = std::exp (-4.6051702 / attackSamples);
        const double releaseCoefficient = std::exp (-4.6051702 / releaseSamples);

        struct Point { const char* phase; int sample; double state; };
        std::vector<Point> points;
        for (double fraction : { 0.5, 1.0, 2.0 })
        {
            const int m = (int) (fraction * attackSamples);
            if (m > 2000)
                points.push_back ({ "attack", keyOn + m, over * (1.0 - std::pow (attackCoefficient, m + 1)) });
            const int r = (int) (fraction * releaseSamples);
            points.push_back ({ "release", keyOff + r, over * std::pow (releaseCoefficient, r + 1) });
        }
        points.push_back ({ "attack time", keyOn + (int) attackSamples, 0.99 * over });
        points.push_back ({ "release time", keyOff + (int) releaseSamples, 0.01 * over });

        for (const auto& p : points)
        {
            const double ratio = (double) duckedOut.getSample (0, p.sample) / plainOut.getSample (0, p.sample);
            const double expected = std::pow (10.0, duckerSlope * p.state / 20.0);
            EXPECT_NEAR (ratio, expected, expected * 3.0e-3) << p.phase << " at sample " << p.sample
                                                             << ", attack " << c.attack << ", release " << c.release;
        }
    }
}

//==============================================================================
TEST (MainEngine, LimiterKeepsTheOutputAtOrBelowFullScale)
{
    struct Signal { const char* name; juce::AudioBuffer<float> (*make) (double rate); };
    const Signal signals[] = {
        { "single peaks", [] (double rate) { auto b = TestSignals::impulse ((int) rate, 1000, 50.0f);
                                             b.setSample (0, 20000, -20.0f); b.setSample (1, 30000, 8.0f); return b; } },
        { "bursts", [] (double rate) { auto b = noise ((int) rate, 6.0f, 8);
                                       for (int i = 0; i < b.getNumSamples(); ++i)
                                           if ((i / (int) (rate * 0.05)) % 2 == 1) { b.setSample (0, i, 0.0f); b.setSample (1, i, 0.0f); }
                                       return b; } },
        { "loud sine", [] (double rate) { return TestSignals::sine ((int) rate, 997.0, rate, 5.0f); } },
    };
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        for (const auto& s : signals)
        {
            auto engine = make (rate, 512, { { "output_limit", 1.0f }, { "input_drive", 1.0f }, { "delaymain_gain", 1.0f },
                                             { "delayshared_feedback", 1.0f }, { "simple_timerange", 0.0f } });
            auto buffer = s.make (rate);
            run (*engine, buffer, 512);
            EXPECT_LE (TestSignals::peak (buffer), 1.0f) << s.name << " at " << rate;
            EXPECT_GT (TestSignals::peak (buffer), 0.9f) << s.name << " at " << rate;
        }
    }
}

TEST (MainEngine, LimiterDelaysByItsLookAheadAndStartsEmpty)
{
    struct Case { double rate; int lookAhead; };
    const Case cases[] = { { 44100.0, 220 }, { 96000.0, 480 }, { 192000.0, 960 } };
    for (const auto& c : cases)
    {
        auto engine = make (c.rate, 256, { { "output_wet", 0.0f } });
        settle (*engine, c.rate, 256, 0.1);

        // Loud audio while on, then off, then on again: the first look-ahead after switching on
        // is silent instead of the audio of the last run.
        apply (*engine, { { "output_limit", 1.0f } });
        auto loud = noise (8192, 0.9f, 9);
        run (*engine, loud, 256);
        apply (*engine, { { "output_limit", 0.0f } });
        auto between = noise (2048, 0.3f, 10);
        const auto betweenInput = between;
        run (*engine, between, 256);
        EXPECT_TRUE (sameBits (between, betweenInput)) << c.rate << ": off passes the undelayed signal";

        apply (*engine, { { "output_limit", 1.0f } });
        auto quiet = noise (4096, 0.3f, 11);
        const auto quietInput = quiet;
        run (*engine, quiet, 256);
        for (int i = 0; i < c.lookAhead; ++i)
            ASSERT_EQ (quiet.getSample (0, i), 0.0f) << c.rate << ", sample " << i;
        // After the look-ahead the input follows, at a gain still recovering towards 1.
        for (int i = c.lookAhead; i < 4096; i += 97)
        {
            const float expected = quietInput.getSample (1, i - c.lookAhead);
            EXPECT_NEAR (quiet.getSample (1, i), expected, 0.02f * std::abs (expected)) << c.rate << ", sample " << i;
        }
    }
}

// While the limiter is on, a bypassed block leaves one look-ahead late and unprocessed, going on
// from the input of the processed blocks before it, however long they were.
TEST (MainEngine, ABypassedBlockGoesOnFromTheInputBeforeIt)
{
    struct Case { double rate; int processedLength; };
    const Case cases[] = { { 44100.0, 1 }, { 44100.0, 5000 }, { 96000.0, 20000 } };

    for (const auto& c : cases)
    {
        auto engine = make (c.rate, 512, { { "output_limit", 1.0f } });
        const int lookAhead = ReferenceLimiter::lookAheadFor (c.rate);
        juce::AudioBuffer<float> input (2, c.processedLength + 3000);
        const auto processedInput = noise (c.processedLength, 0.4f, 12);
        const auto bypassedInput = noise (3000, 0.4f, 13);

        for (int ch = 0; ch < 2; ++ch)
        {
            input.copyFrom (ch, 0, processedInput, ch, 0, c.processedLength);
            input.copyFrom (ch, c.processedLength, bypassedInput, ch, 0, 3000);
        }

        auto processed = processedInput;
        run (*engine, processed, c.processedLength);
        auto bypassed = bypassedInput;
        engine->processBypassed (bypassed, 3000);

        for (int i = 0; i < 3000; ++i)
        {
            const int from = c.processedLength + i - lookAhead;

            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (bypassed.getSample (ch, i), from >= 0 ? input.getSample (ch, from) : 0.0f)
                    << c.rate << " Hz after " << c.processedLength << " samples, sample " << i;
        }
    }
}

// The engine's limiter, sample for sample: ceiling 0.96716, attack 5 ms, release 200 ms, a
// look-ahead of 5 ms at the current rate. The dry path at unity brings the input to it unchanged.
TEST (MainEngine, LimiterHasItsCeilingAndTimeConstants)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        auto engine = make (rate, 512, { { "output_limit", 1.0f }, { "output_wet", 0.0f } });
        ReferenceLimiter reference (rate);

        // Silence while the dry level's first glide runs, quiet, then loud (a steady magnitude of 2
        // with one spike), then quiet again.
        const int silence = (int) (0.25 * rate), quiet = (int) (0.3 * rate), loud = (int) (0.2 * rate);
        const int total = silence + 2 * quiet + loud;
        auto signal = TestSignals::sine (total, 440.0, rate, 0.3f);
        signal.clear (0, silence);
        for (int i = silence + quiet; i < silence + quiet + loud; ++i)
            for (int ch = 0; ch < 2; ++ch)
                signal.setSample (ch, i, (i % 2 == 0 ? 2.0f : -2.0f) * (ch == 0 ? 1.0f : -1.0f));
        signal.setSample (0, silence + quiet + loud / 2, 7.0f);

        std::vector<std::array<float, 2>> expected;
        for (int i = 0; i < total; ++i)
            expected.push_back (reference.next (signal.getSample (0, i), signal.getSample (1, i)));

        run (*engine, signal, 512);

        for (int i = 0; i < total; ++i)
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (signal.getSample (ch, i), expected[(size_t) i][(size_t) ch]) << rate << " Hz, channel " << ch << ", sample " << i;

        // Held at 2 for long enough, the output stands at the ceiling.
        const int lookAhead = ReferenceLimiter::lookAheadFor (rate);
        EXPECT_NEAR (signal.getMagnitude (0, silence + quiet + lookAhead + loud / 4, loud / 8), 0.96716f, 1.0e-5f) << rate;
    }
}

//==============================================================================
TEST (MainEngine, MetersAverageTheBlockMaximumWithThePreviousLevel)
{
    auto engine = make (48000.0, 64, { { "output_wet", 0.0f } });
    settle (*engine, 48000.0, 64, 0.05);
    engine->timerCallback();

    struct Step { const char* name; float left; float right; bool request; };
    const Step steps[] = {
        { "positive block", 0.8f, 0.4f, true },
        { "negative block", -0.2f, -0.6f, true },
        { "not requested", 0.9f, 0.9f, false },
        { "silent block", 0.0f, 0.0f, true },
    };
    double previousLeft = engine->meterLeft.getValue(), previousRight = engine->meterRight.getValue();
    for (const auto& s : steps)
    {
        // The timer's own request is taken by a silent block first.
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        run (*engine, block, 64);
        previousLeft = previousLeft * 0.5;
        previousRight = previousRight * 0.5;

        if (s.request)
            engine->requestMeterUpdate();

        // Largest signed sample: the given value, with smaller ones around it.
        for (int i = 0; i < 64; ++i)
        {
            block.setSample (0, i, s.left - (i == 17 ? 0.0f : 0.5f));
            block.setSample (1, i, s.right - (i == 40 ? 0.0f : 0.5f));
        }
        run (*engine, block, 64);
        engine->timerCallback();

        const double expectedLeft = s.request ? ((double) s.left + (float) previousLeft) * 0.5 : previousLeft;
        const double expectedRight = s.request ? ((double) s.right + (float) previousRight) * 0.5 : previousRight;
        EXPECT_NEAR ((double) engine->meterLeft.getValue(), expectedLeft, 1.0e-6) << s.name;
        EXPECT_NEAR ((double) engine->meterRight.getValue(), expectedRight, 1.0e-6) << s.name;
        previousLeft = engine->meterLeft.getValue();
        previousRight = engine->meterRight.getValue();
    }
}

//==============================================================================
namespace
{
    // Sum of the first numSamples samples of the impulse response of `count` 20 Hz one-pole
    // high-passes in a row.
    double highPassChainSum (int count, double rate, int numSamples)
    {
        const float x = 6.283184f * 20.0f * (1.0f / (float) rate) * 0.5f;
        const float t = 0.333333f * x * x * x + 0.133333f * x * x * x * x * x + x;
        const float g = t / (t + 1.0f);
        std::vector<double> signal ((size_t) numSamples, 0.0);
        signal[0] = 1.0;
        for (int stage = 0; stage < count; ++stage)
        {
            double s = 0.0;
            for (auto& v : signal)
            {
                const double w = (v - s) * g;
                const double low = s + w;
                s = w + low;
                v -= low;
            }
        }
        double sum = 0.0;
        for (auto v : signal)
            sum += v;
        return sum;
    }
}

TEST (MainEngine, DefaultSettingsEchoAnImpulse)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        auto engine = make (rate, 512);
        settle (*engine, rate, 512, 4.0);

        constexpr float height = 0.01f;
        const float delayTime = std::exp (2.3025851f * 0.5f - 2.3025851f); // medium range, value 0.5
        const double period = (double) delayTime * rate;
        auto buffer = TestSignals::impulse ((int) (period * 3.5), 0, height);
        run (*engine, buffer, 512);

        EXPECT_FLOAT_EQ (buffer.getSample (0, 0), height) << rate << ": the dry impulse";
        const float* left = buffer.getReadPointer (0);
        // The echo begins exactly floor (T x rate) samples later (T x rate in float); before it
        // there is nothing but what the 1e-25 state biases leave.
        const auto echoStart = (int) std::floor (delayTime * (float) rate);
        EXPECT_EQ (TestSignals::firstAbove (left, buffer.getNumSamples(), height * 1.0e-6f, 1), echoStart) << rate;

        // Each echo: half level into the delay, pan 0.5, output trim 1.1, double level after it,
        // wet level; each repeat once more through the feedback gain. The 20 Hz low cuts (input,
        // and feedback once per repeat) take a known share of each echo's first samples; the other
        // filters are short and pass DC unchanged.
        const float wet = levelCurve (0.8f);
        const float feedback = std::pow (0.5f, 0.7f) * 1.1f;
        constexpr int window = 40, before = 4;
        for (int k = 1; k <= 3; ++k)
        {
            const int from = (int) std::floor (k * period) - before;
            double sum = 0.0;
            for (int i = from; i < from + window; ++i)
                sum += left[i];
            const int afterArrival = from + window - (int) std::lround (k * period);
            const double expected = height * 0.55 * wet * std::pow (feedback, k - 1) * highPassChainSum (k, rate, afterArrival);
            EXPECT_NEAR (sum, expected, std::abs (expected) * 0.01) << rate << " Hz, echo " << k;
        }
        EXPECT_EQ (buffer.getSample (0, echoStart), buffer.getSample (1, echoStart)) << rate;
    }
}

//==============================================================================
// The input stage's filters keep their tails through silent blocks, so no tail is cut where a
// host's block happens to end: once the glides have settled, every block size gives the output
// of 512-sample blocks, for a click and for a sound that stops dead.
TEST (MainEngine, SoundDoesNotDependOnTheBlockSize)
{
    constexpr double rate = 48000.0;
    constexpr int largestBlock = 4096;
    constexpr float tolerance = 1.0e-5f; // -100 dBFS
    // The first two echoes of the default delay (316 ms).
    const int length = (int) (0.7 * rate);

    auto endingInSilence = TestSignals::sine (length, 440.0, rate, 0.5f);
    const int soundEnd = (int) (0.1 * rate) + 17; // not at a zero crossing
    for (int channel = 0; channel < 2; ++channel)
        endingInSilence.clear (channel, soundEnd, length - soundEnd);

    struct Case { const char* name; juce::AudioBuffer<float> input; };
    const Case cases[] = {
        { "a click of 0.8", TestSignals::impulse (length, 0, 0.8f) },
        { "a sine ending in digital silence", endingInSilence },
    };

    // 0 stands for random sizes from 1 to largestBlock. Every engine settles alike, in blocks of
    // 512, long enough for the block-counted glides (the right-channel time factor is the slowest).
    const auto renderAt = [&] (const juce::AudioBuffer<float>& input, int blockSize)
    {
        auto engine = make (rate, largestBlock);
        settle (*engine, rate, 512);
        auto output = input;
        juce::Random random (26);

        if (blockSize > 0)
            run (*engine, output, blockSize);
        else
            runInRandomBlocks (*engine, output, random, largestBlock);

        return output;
    };

    for (const auto& c : cases)
    {
        const auto reference = renderAt (c.input, 512);

        for (const int blockSize : { 1, 2, 3, 64, largestBlock, 0 })
        {
            const auto output = renderAt (c.input, blockSize);
            const auto name = juce::String (c.name) + ", blocks of " + (blockSize > 0 ? juce::String (blockSize) : "random sizes");

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                    ASSERT_NEAR (output.getSample (channel, i), reference.getSample (channel, i), tolerance)
                        << name << ", channel " << channel << ", sample " << i;
        }
    }
}
