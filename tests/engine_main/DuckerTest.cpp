/*
 * Checks the Ducker: its time-to-coefficient formula, its steady-state gain for a constant key,
 * how far attack and release get in their times, an exact return to unity gain, the use of the
 * louder key channel, recovery from a non-finite key, and that running a filter step inside
 * process matches filtering first. Most tests drive it through runSteadyKey, which ducks a wet
 * signal of ones so that the output equals the gain. The tests then read the public duckerState
 * and coefficient fields directly.
 */
#include "engine/Ducker.h"

#include "StereoFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    // This is the gain in dB per dB the key is over the threshold, about -0.98. For key 0.1 at
    // sensitivity 1 the key is 20 dB over, so the gain is 20 x -0.97996533 = -19.6 dB, about
    // 0.1047.
    constexpr double slopeDb = 0.02003467 - 1.0;

    // Runs the ducker over a wet signal of ones with a constant key; returns the last gain.
    float runSteadyKey (Ducker& ducker, float key, int numSamples)
    {
        // Wet channels of ones make each output sample equal to the gain applied to it, so the
        // last sample is the last gain.
        std::vector<float> left ((size_t) numSamples, 1.0f), right ((size_t) numSamples, 1.0f);
        std::vector<float> keyBuffer ((size_t) numSamples, key);
        // The signal is fed in chunks of at most 512 samples; 48000 samples give 93 full chunks
        // and a last one of 384.
        for (int start = 0; start < numSamples; start += 512)
        {
            const int n = std::min (512, numSamples - start);
            ducker.process (left.data() + start, right.data() + start, keyBuffer.data() + start, keyBuffer.data() + start, n);
        }
        EXPECT_EQ (left.back(), right.back());
        return left.back();
    }

    // 4.6051702 is ln 100, so the coefficient raised to the time in samples is 0.01, meaning a
    // one-pole step covers 99% of the way in that time. For example, 130 ms at 44100 Hz is 5733
    // samples, and exp(-4.6051702 / 5733) = 0.9991971.
    double duckerCoefficient (double ms, double rate) { return std::exp (-4.6051702 / (ms * rate * 0.001)); }
}

TEST (Ducker, CoefficientsFollowTimesAndRate)
{
    struct Case { const char* name; float ms; float rate; double expected; };
    const Case cases[] = {
        { "default attack", 130.0f, 44100.0f, 0.9991971 },
        { "default release", 3000.0f, 44100.0f, 0.9999652 },
        { "default-setting attack at 96 kHz", 93.82f, 96000.0f, std::exp (-4.6051702 / 9007.1) },
        { "shortest attack", 3.0f, 48000.0f, duckerCoefficient (3.0, 48000.0) },
        { "longest release", 2000.0f, 192000.0f, duckerCoefficient (2000.0, 192000.0) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (Ducker::coefficientFor (c.ms, c.rate), c.expected, 2.0e-7) << c.name;

    // A default-constructed ducker must hold the coefficients of the first two cases: a 130 ms
    // attack and a 3000 ms release at 44100 Hz.
    Ducker ducker;
    EXPECT_NEAR (ducker.duckerAttackCoefficient, 0.9991971, 2.0e-7);
    EXPECT_NEAR (ducker.duckerReleaseCoefficient, 0.9999652, 2.0e-7);

    // Setting the rate after the attack time must recompute both coefficients; the release keeps
    // its 3000 ms.
    ducker.setAttackMs (93.82f);
    ducker.setSampleRate (96000.0f);
    EXPECT_NEAR (ducker.duckerAttackCoefficient, std::exp (-4.6051702 / 9007.1), 2.0e-7);
    EXPECT_NEAR (ducker.duckerReleaseCoefficient, duckerCoefficient (3000.0, 96000.0), 2.0e-7);
}

TEST (Ducker, SteadyKeyGivesTheCompressorCurve)
{
    struct Case { const char* name; float key; float sensitivity; };
    const Case cases[] = {
        { "full-scale key, most sensitive", 1.0f, 1.95f },
        { "key at -20 dB", 0.1f, 1.0f },
        { "default sensitivity, half-scale key", 0.5f, 0.35635f },
        { "key just above the threshold", 0.0125f, 1.0f },
        { "key below the threshold", 0.009f, 1.0f },
        { "silent key", 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        Ducker ducker;
        ducker.setSampleRate (48000.0f);
        ducker.setSensitivity (c.sensitivity);
        // A 10 ms attack lets one second of steady key bring the gain to its steady value.
        ducker.setAttackMs (10.0f);
        const double keyDb = 20.0 * std::log10 ((double) c.key * c.sensitivity);
        // The key, scaled by the sensitivity, is compared with -40 dB; at or below that level,
        // over is 0 and the expected gain is 1. Key 0.009 is -40.9 dB and a silent key gives
        // log10(0) = -infinity, so both clamp to 0, while 0.0125 is about 1.94 dB over.
        const double over = std::max (0.0, keyDb + 40.0);
        const double expected = std::pow (10.0, slopeDb * over / 20.0);
        EXPECT_NEAR (runSteadyKey (ducker, c.key, 48000), expected, expected * 1.0e-4) << c.name;
    }

    // At the default rate, key 1 times 1.95 is 5.80 dB, which is 45.80 dB over; that gives -44.88
    // dB, a gain of about 0.0057.
    Ducker loudest;
    loudest.setSensitivity (1.95f);
    loudest.setAttackMs (3.0f);
    EXPECT_NEAR (runSteadyKey (loudest, 1.0f, 44100), 0.0057, 0.0001);
}

TEST (Ducker, AttackAndReleaseReach99PercentInTheirTimes)
{
    struct Case { float rate; float attackMs; float releaseMs; };
    const Case cases[] = { { 44100.0f, 93.82f, 414.52f }, { 96000.0f, 3.0f, 60.0f }, { 48000.0f, 500.0f, 2000.0f } };
    for (const auto& c : cases)
    {
        Ducker ducker;
        ducker.setSampleRate (c.rate);
        ducker.setAttackMs (c.attackMs);
        ducker.setReleaseMs (c.releaseMs);
        // duckerState moves from 0 toward 20, the dB a 0.1 key is over the threshold, so after n
        // samples it holds 20 (1 - c^n). With n equal to the attack time in samples, c^n is 0.01,
        // hence 0.99 of the way; 93.82 ms at 44100 Hz rounds to 4137 samples.
        const double over = 20.0; // key at -20 dB

        const int attackSamples = (int) std::lround (c.attackMs * c.rate / 1000.0f);
        runSteadyKey (ducker, 0.1f, attackSamples);
        EXPECT_NEAR (ducker.duckerState / over, 0.99, 0.002) << c.rate << " Hz attack " << c.attackMs;
        const double attackExpected = over * (1.0 - std::pow (duckerCoefficient (c.attackMs, c.rate), attackSamples));
        EXPECT_NEAR (ducker.duckerState, attackExpected, 1.0e-3) << c.rate << " Hz attack " << c.attackMs;

        // The release starts from where the attack left the state; a silent key targets 0, so the
        // state keeps before x c^n, about 1%.
        const double before = ducker.duckerState;
        const int releaseSamples = (int) std::lround (c.releaseMs * c.rate / 1000.0f);
        runSteadyKey (ducker, 0.0f, releaseSamples);
        const double releaseExpected = before * std::pow (duckerCoefficient (c.releaseMs, c.rate), releaseSamples);
        EXPECT_NEAR (ducker.duckerState, releaseExpected, 1.0e-3) << c.rate << " Hz release " << c.releaseMs;
        EXPECT_NEAR (ducker.duckerState / before, 0.01, 0.0005) << c.rate << " Hz release " << c.releaseMs;
    }
}

TEST (Ducker, SilentKeyEndsAtExactlyNoDucking)
{
    // At the default 44100 Hz rate, 4410 samples of key 0.5 push the state above 1 dB. One second
    // of silence with a 60 ms release must then end at exactly 0 and exactly unity gain, not just
    // near them.
    Ducker ducker;
    ducker.setReleaseMs (60.0f);
    runSteadyKey (ducker, 0.5f, 4410);
    EXPECT_GT (ducker.duckerState, 1.0f);
    EXPECT_EQ (runSteadyKey (ducker, 0.0f, 44100), 1.0f);
    EXPECT_EQ (ducker.duckerState, 0.0f);
}

TEST (Ducker, LouderChannelOfTheKeyCounts)
{
    Ducker stereo, mono;
    std::vector<float> left (4800, 1.0f), right (4800, 1.0f), monoL (4800, 1.0f), monoR (4800, 1.0f);
    std::vector<float> quiet (4800, 0.001f), loud (4800, -0.2f);
    // A left key of 0.001 and a right key of -0.2 must give the same output as -0.2 on both sides,
    // so the key's larger magnitude counts whatever its sign; after 4800 samples the gain is below
    // one half.
    stereo.process (left.data(), right.data(), quiet.data(), loud.data(), 4800);
    mono.process (monoL.data(), monoR.data(), loud.data(), loud.data(), 4800);
    EXPECT_EQ (left, monoL);
    EXPECT_LT (left.back(), 0.5f);
}

TEST (Ducker, RecoversFromNonFiniteKey)
{
    for (float bad : { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        Ducker ducker;
        std::vector<float> wet (512, 1.0f), key (512, 0.0f);
        // One infinity or NaN goes in at sample 3, with the same buffer as both wet channels; a
        // second block with a silent key must leave the state finite and the output back at
        // exactly 1.
        key[3] = bad;
        ducker.process (wet.data(), wet.data(), key.data(), key.data(), 512);
        std::fill (wet.begin(), wet.end(), 1.0f);
        std::fill (key.begin(), key.end(), 0.0f);
        ducker.process (wet.data(), wet.data(), key.data(), key.data(), 512);
        EXPECT_TRUE (std::isfinite (ducker.duckerState)) << bad;
        // A silent key lets the wet signal through untouched again.
        EXPECT_EQ (wet.back(), 1.0f) << bad;
    }
}

// Passing a StereoFilters step to process must equal filtering the wet block first and ducking it
// afterwards; outputs, filter states and ducker state must all match bit for bit.
TEST (Ducker, FiltersRunInItsLoopGiveTheResultOfFilteringFirst)
{
    struct Case { const char* name; float attackMs; float releaseMs; int blockSize; };
    // The block sizes are 512, 45 and 1; 45 does not divide 12000, so the last block is 30
    // samples.
    const Case cases[] = {
        { "fast attack, slow release", 3.0f, 2000.0f, 512 },
        { "slow attack, fast release", 500.0f, 60.0f, 45 },
        { "single samples", 20.0f, 300.0f, 1 },
    };
    for (const auto& c : cases)
    {
        Ducker fused, alone;
        StereoFilters fusedFilters (48000.0f, 400.0f, 9000.0f), firstFilters (48000.0f, 400.0f, 9000.0f);
        for (auto* ducker : { &fused, &alone })
        {
            ducker->setSampleRate (48000.0f);
            ducker->setSensitivity (1.5f);
            ducker->setAttackMs (c.attackMs);
            ducker->setReleaseMs (c.releaseMs);
        }

        juce::Random random (5);
        std::vector<float> left (12000), right (12000), keyL (12000), keyR (12000);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = random.nextFloat() - 0.5f;
            right[i] = random.nextFloat() - 0.5f;
            // A key that comes and goes, so that both coefficients are used.
            const float envelope = (i / 3000) % 2 == 0 ? 0.8f : 0.002f;
            keyL[i] = envelope * (random.nextFloat() - 0.5f);
            keyR[i] = envelope * (random.nextFloat() - 0.5f);
        }

        auto expectedL = left, expectedR = right;
        for (int start = 0; start < (int) left.size(); start += c.blockSize)
        {
            const int n = std::min (c.blockSize, (int) left.size() - start);
            // The reference path filters the block and then ducks the filtered samples, in that
            // order.
            firstFilters.step().processBlock (expectedL.data() + start, expectedR.data() + start, n);
            alone.process (expectedL.data() + start, expectedR.data() + start, keyL.data() + start, keyR.data() + start, n);
            fused.process (left.data() + start, right.data() + start, keyL.data() + start, keyR.data() + start, n,
                           fusedFilters.step());
        }

        EXPECT_EQ (left, expectedL) << c.name;
        EXPECT_EQ (right, expectedR) << c.name;
        EXPECT_EQ (fusedFilters.states(), firstFilters.states()) << c.name;
        EXPECT_EQ (fused.duckerState, alone.duckerState) << c.name;
    }
}
