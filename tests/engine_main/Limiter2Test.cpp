/*
 * Checks a stereo look-ahead limiter against worked formulas and a sample-by-sample reference
 * model. Each test builds a Limiter2 and sets it up through setUp (rate first, then attack,
 * release and ceiling). It feeds both channels in place through runInBlocks or direct process
 * calls. It then compares the output with the time-constant formula limiterCoefficient, with the
 * look-ahead length, or bit for bit with ReferenceLimiter. Several tests read the envelope,
 * heldPeak and holdLength fields directly, so they rely on that state carrying over between
 * process calls.
 */
#include "engine/Limiter2.h"

#include "ReferenceLimiter.h"
#include "common/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>

namespace
{
    using TestSignals::sameBits;

    // Linear ceiling given to every limiter here. The expected levels and the bound ceilingGain /
    // 0.99 in NeverAboveFullScale are derived from it.
    const float ceilingGain = 0.9671637f; // -0.29 dB

    // Sets the rate before the times and the ceiling, in the same order for every limiter in this
    // file.
    void setUp (Limiter2& limiter, float rate)
    {
        limiter.setSampleRate (rate);
        limiter.setAttackMs (5.0f);
        limiter.setReleaseMs (200.0f);
        limiter.setCeiling (ceilingGain);
    }

    void runInBlocks (Limiter2& limiter, juce::AudioBuffer<float>& buffer, int blockSize)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            // The last block takes whatever remains, so a length that is not a multiple of
            // blockSize is still processed to its end; 4096 in blocks of 512 is eight full calls.
            const int n = std::min (blockSize, buffer.getNumSamples() - start);
            limiter.process (buffer.getWritePointer (0, start), buffer.getWritePointer (1, start), n);
        }
    }

    // Per-sample coefficient that leaves 1 % of the distance after ms x rate / 1000 samples. For 5
    // ms at 44.1 kHz that is 220.5 samples, and 0.01^(1 / 220.5) = exp (-4.60517 / 220.5) =
    // 0.97933, the first expected value below.
    double limiterCoefficient (double ms, double rate) { return std::pow (0.01, 1000.0 / (ms * rate)); }

}

TEST (Limiter2, EnvelopeCoefficientsFollowTimeAndRate)
{
    struct Case { float ms; float rate; float expected; };
    // 200 ms at 44.1 kHz spans 8820 samples, giving 0.99948. 5 ms at 96 kHz spans 480 samples,
    // giving 0.99045.
    const Case cases[] = { { 5.0f, 44100.0f, 0.97933f }, { 200.0f, 44100.0f, 0.99948f }, { 5.0f, 96000.0f, 0.99045f } };
    for (const auto& c : cases)
    {
        Limiter2::FastEnvelope envelope;
        envelope.setTimeMs (c.ms);
        envelope.setSampleRate (c.rate);
        EXPECT_NEAR (envelope.coefficient, c.expected, 1.0e-5) << c.ms << " ms at " << c.rate;
        EXPECT_EQ (envelope.getTimeMs(), c.ms);
        EXPECT_EQ (envelope.getSampleRate(), c.rate);
    }
}

TEST (Limiter2, LookAheadIsFiveMillisecondsAtTheCurrentRate)
{
    struct Case { float rate; int expected; };
    // No host sets a rate above 768 kHz; a higher one gets the look-ahead of 768 kHz.
    const Case cases[] = { { 8000.0f, 40 }, { 44100.0f, 220 }, { 48000.0f, 240 }, { 96000.0f, 480 },
                           { 192000.0f, 960 }, { 384000.0f, 1920 }, { 705600.0f, 3528 }, { 768000.0f, 3840 },
                           { 44100.0f, 220 }, { 3.0e38f, 3840 } };
    // One limiter kept across all cases checks that setSampleRate alone recomputes the look-ahead,
    // including going back down from 768 kHz to 44.1 kHz.
    Limiter2 changing;
    for (const auto& c : cases)
    {
        Limiter2 limiter;
        setUp (limiter, c.rate);
        changing.setSampleRate (c.rate);
        // 5 ms of samples, truncated: 44100 x 0.005 = 220.5 gives 220, and 705600 x 0.005 = 3528.
        // The rate of 3e38 gets the 768 kHz value, 3840.
        EXPECT_EQ (limiter.holdLength, c.expected) << c.rate;
        EXPECT_EQ (changing.holdLength, c.expected) << c.rate << " after a rate change";

        // A quiet impulse leaves exactly one look-ahead later.
        for (auto* l : { &limiter, &changing })
        {
            // At 0.25 the impulse stays below the ceiling, so it leaves unscaled and its position
            // alone measures the delay.
            auto impulse = TestSignals::impulse (4096, 100, 0.25f);
            runInBlocks (*l, impulse, 512);
            const auto which = l == &limiter ? "" : " after a rate change";
            EXPECT_EQ (TestSignals::peakIndex (impulse.getReadPointer (0), 0, 4096), 100 + c.expected) << c.rate << which;
            EXPECT_EQ (TestSignals::peakIndex (impulse.getReadPointer (1), 0, 4096), 100 + c.expected) << c.rate << which;
        }
    }
}

TEST (Limiter2, QuietSignalIsDelayedAndRisesToUnityWithTheRelease)
{
    Limiter2 limiter;
    setUp (limiter, 44100.0f);
    // h comes from the reference model, so the limiter's delay has to agree with it.
    const int h = ReferenceLimiter::lookAheadFor (44100.0);
    auto input = TestSignals::sine (44100, 1000.0, 44100.0, 0.3f);
    auto output = input;
    // Blocks of 441 divide the 44100-sample sine evenly.
    runInBlocks (limiter, output, 441);

    const double release = limiterCoefficient (200.0, 44100.0);
    // Checks the first delayed sample, two points during the release, and the last sample of the
    // buffer.
    for (int i : { h, h + 100, h + 4410, 44099 })
    {
        // The envelope starts at 1 and falls towards the ceiling with the release.
        const double envelope = ceilingGain + (1.0 - ceilingGain) * std::pow (release, i + 1);
        // The gain ceilingGain / envelope starts at ceilingGain and rises towards 1 as the
        // envelope settles on the ceiling; the sample it scales entered h samples earlier.
        const double expected = input.getSample (0, i - h) * ceilingGain / envelope;
        EXPECT_NEAR (output.getSample (0, i), expected, 1.0e-5) << "sample " << i;
        EXPECT_EQ (output.getSample (0, i), output.getSample (1, i)) << "sample " << i;
    }
    // The delay line starts out holding zeros, so the first h outputs are exactly silent.
    for (int i = 0; i < h; ++i)
        ASSERT_EQ (output.getSample (0, i), 0.0f) << "sample " << i;
}

TEST (Limiter2, AttackCoversThePeakBeforeItLeaves)
{
    struct Case { float rate; float height; };
    const Case cases[] = { { 44100.0f, 1.0f }, { 44100.0f, 8.0f }, { 96000.0f, 1.0f }, { 192000.0f, 30.0f } };
    for (const auto& c : cases)
    {
        Limiter2 limiter;
        setUp (limiter, c.rate);
        const int h = ReferenceLimiter::lookAheadFor (c.rate);
        // Three seconds of silence let the envelope settle, so the burst starts from the ceiling.
        auto settle = juce::AudioBuffer<float> (2, (int) c.rate * 3);
        settle.clear();
        runInBlocks (limiter, settle, 512);

        // Four look-aheads long, so the peak at sample 10 leaves at 10 + h within this buffer.
        // Blocks of 64 split it across many calls.
        auto burst = TestSignals::impulse (4 * h, 10, c.height);
        runInBlocks (limiter, burst, 64);
        // The attack moves the envelope from the ceiling towards the peak height during the h + 1
        // samples before the peak leaves. For 1.0 at 44.1 kHz, 0.97933^221 is about 0.0099, so
        // reached = 1 - 0.0328 x 0.0099 = 0.99967, and 0.96716 / 0.99967 gives the 0.9675 checked
        // below.
        const double reached = c.height - (c.height - ceilingGain) * std::pow (limiterCoefficient (5.0, c.rate), h + 1);
        EXPECT_NEAR (burst.getSample (0, 10 + h), c.height * ceilingGain / reached, 1.0e-4) << c.rate << ", " << c.height;
        // Whatever the height, even 30 times the ceiling, the peak leaves with a margin below full
        // scale.
        EXPECT_LT (burst.getSample (0, 10 + h), 0.98f) << c.rate << ", " << c.height;
    }

    // 1.0 at 44.1 kHz leaves as about 0.9675.
    Limiter2 limiter;
    setUp (limiter, 44100.0f);
    auto settle = juce::AudioBuffer<float> (2, 44100 * 3);
    settle.clear();
    runInBlocks (limiter, settle, 512);
    // The impulse sits at sample 0 in a single 1024-sample call, so it leaves at sample 220, the
    // 44.1 kHz look-ahead.
    auto single = TestSignals::impulse (1024, 0, 1.0f);
    runInBlocks (limiter, single, 1024);
    EXPECT_NEAR (single.getSample (0, 220), 0.9675f, 0.0001f);
}

TEST (Limiter2, ReleaseStartsWhenTheHoldEnds)
{
    Limiter2 limiter;
    setUp (limiter, 48000.0f);
    const int h = ReferenceLimiter::lookAheadFor (48000.0);
    juce::AudioBuffer<float> loud (2, 48000);
    // The two channels have opposite signs, yet the envelope still settles at 2, the magnitude of
    // both.
    for (int i = 0; i < 48000; ++i)
        loud.setSample (0, i, 2.0f), loud.setSample (1, i, -2.0f);
    runInBlocks (limiter, loud, 512);
    EXPECT_NEAR (limiter.envelope, 2.0f, 1.0e-4f);

    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    // Exactly one look-ahead of silence: the last loud sample is still in the delay line, so the
    // envelope must not start to fall yet.
    limiter.process (silence.getWritePointer (0), silence.getWritePointer (1), h);
    EXPECT_NEAR (limiter.envelope, 2.0f, 1.0e-4f) << "held while a loud sample is in the look-ahead";
    EXPECT_EQ (limiter.heldPeak, 2.0f);
    // One release time at 48 kHz; after it, 1 % of the distance above the ceiling remains.
    const int releaseSamples = 9600; // 200 ms
    limiter.process (silence.getWritePointer (0), silence.getWritePointer (1), releaseSamples);
    const double expected = ceilingGain + (2.0 - ceilingGain) * std::pow (limiterCoefficient (200.0, 48000.0), releaseSamples);
    EXPECT_NEAR (limiter.envelope, expected, 1.0e-4);
    // (envelope - ceiling) / (2 - ceiling) = 0.01 is the 1 % left after one release time.
    EXPECT_NEAR ((limiter.envelope - ceilingGain) / (2.0 - ceilingGain), 0.01, 1.0e-4);
}

TEST (Limiter2, NeverAboveFullScale)
{
    using Signal = std::function<float (int, double)>;
    struct Case { const char* name; Signal signal; };
    // Fixed seed, so the noise is the same on every run. The noise case draws new values on every
    // call, so its right channel is not a shifted copy of its left.
    juce::Random random (7);
    const Case cases[] = {
        { "single peaks", [] (int i, double) { return i % 3001 == 1500 ? 1.0e3f : 0.0f; } },
        { "peaks of rising height", [] (int i, double) { return i % 97 == 0 ? (float) (i / 97) * 0.05f : 0.0f; } },
        { "bursts", [] (int i, double rate) { return (i / (int) (rate * 0.02)) % 2 == 0 ? (i % 2 == 0 ? 4.0f : -4.0f) : 0.01f; } },
        { "slightly lower peak at the end of the look-ahead", [] (int i, double rate) {
              // h is the look-ahead at this rate, so the 3.95 peak enters exactly one look-ahead
              // after the 4.0 peak, in a cycle of 8h samples.
              const int h = (int) (rate * 0.005);
              const int k = i % (8 * h);
              return k == 0 ? 4.0f : (k == h ? 3.95f : 0.0f); } },
        { "loud low sine", [] (int i, double rate) { return 10.0f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * i / rate); } },
        { "loud high sine", [] (int i, double rate) { return 3.0f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 9000.0 * i / rate); } },
        { "rising sine", [] (int i, double rate) { return (float) (i / rate) * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate); } },
        { "noise", [&random] (int, double) { return 20.0f * (random.nextFloat() - 0.5f); } },
    };
    // Rates up to the 768 kHz look-ahead limit, each with a one-second buffer.
    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0, 705600.0, 768000.0 })
    {
        for (const auto& c : cases)
        {
            Limiter2 limiter;
            setUp (limiter, (float) rate);
            juce::AudioBuffer<float> buffer (2, (int) rate);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                buffer.setSample (0, i, c.signal (i, rate));
                // The right channel is -0.5 times the signal seven samples ahead, so for the
                // deterministic signals the two channels peak at different samples.
                buffer.setSample (1, i, -0.5f * c.signal (i + 7, rate));
            }
            // 333 divides none of these rates, so block ends fall at varying points and the last
            // block is short.
            runInBlocks (limiter, buffer, 333);
            // Full scale is the hard bound; the next check is tighter, ceilingGain / 0.99 =
            // 0.97693.
            EXPECT_LE (TestSignals::peak (buffer), 1.0f) << c.name << " at " << rate;
            // The attack has covered at least 99 % of the way to a peak when it leaves.
            EXPECT_LE (TestSignals::peak (buffer), ceilingGain / 0.99f) << c.name << " at " << rate;
        }
    }
}

TEST (Limiter2, LongBlockIsProcessedLikeShortOnes)
{
    Limiter2 whole, pieces;
    setUp (whole, 44100.0f);
    setUp (pieces, 44100.0f);
    auto a = TestSignals::sine (30000, 50.0, 44100.0, 3.0f);
    auto b = a;
    // A single call over all 30000 samples is compared bit for bit with blocks of 700, on the left
    // channel only.
    whole.process (a.getWritePointer (0), a.getWritePointer (1), a.getNumSamples());
    runInBlocks (pieces, b, 700);
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << "sample " << i;
}

// Once the input is finite again the output is too, and the sound is back at the ceiling.
TEST (Limiter2, RecoversFromNonFiniteInput)
{
    // Each bad value gets a fresh limiter, so state from one run cannot carry into the next.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        Limiter2 limiter;
        setUp (limiter, 44100.0f);
        auto buffer = TestSignals::sine (8192, 200.0, 44100.0, 2.0f);
        // One bad sample, at index 40 on the left channel only, inside the first block.
        buffer.setSample (0, 40, bad);
        runInBlocks (limiter, buffer, 256);
        EXPECT_TRUE (TestSignals::allFinite (buffer, 256 + 256 + ReferenceLimiter::lookAheadFor (44100.0))) << bad;
        EXPECT_TRUE (std::isfinite (limiter.envelope)) << bad;
        // getMagnitude is the largest absolute value over the second half, where the sine of
        // amplitude 2 is limited back to the ceiling.
        EXPECT_NEAR (buffer.getMagnitude (0, 4096, 4096), ceilingGain, 0.002f) << bad;
        EXPECT_NEAR (buffer.getMagnitude (1, 4096, 4096), ceilingGain, 0.002f) << bad;
    }
}

TEST (Limiter2, MatchesThePlainDetectorSampleForSample)
{
    // Quiet stretches long enough for the envelope to come to rest at the ceiling, between
    // bursts, single peaks and a loud sine.
    auto signal = [] (int i, double rate) {
        const double t = i / rate;
        const float quiet = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t);
        // Four 0.6 s sections in turn: the quiet sine; alternating +3 / -2 for the first 50 ms;
        // single 1.2 peaks every 1500 samples; and the sine at four times its level for the first
        // 0.2 s.
        const int section = (int) (t / 0.6) % 4;
        if (section == 1 && t - 0.6 * std::floor (t / 0.6) < 0.05)
            return (i % 2 == 0 ? 3.0f : -2.0f);
        if (section == 2 && i % 1500 == 7)
            return 1.2f;
        if (section == 3 && t - 0.6 * std::floor (t / 0.6) < 0.2)
            return 4.0f * quiet;
        return quiet;
    };
    struct Case { float rate; int firstBlock; int blockStep; };
    // Block schedules: a first size, then size = (size + step) % 2000 + 1. At 8 kHz that gives 1,
    // 9, 17, ..., and with step 0 each block is one longer than the last: 512, 513, 514, ...
    const Case cases[] = { { 8000.0f, 1, 7 }, { 48000.0f, 512, 0 }, { 48000.0f, 5, 97 }, { 96000.0f, 4096, 0 } };
    for (const auto& c : cases)
    {
        Limiter2 limiter;
        setUp (limiter, c.rate);
        ReferenceLimiter reference (c.rate, ceilingGain);
        // 4.8 s runs through the four sections twice.
        const int length = (int) (c.rate * 4.8f);
        juce::AudioBuffer<float> buffer (2, length);
        std::vector<std::array<float, 2>> expected;
        for (int i = 0; i < length; ++i)
        {
            buffer.setSample (0, i, signal (i, c.rate));
            buffer.setSample (1, i, -0.5f * signal (i + 11, c.rate));
            // The reference runs one sample at a time over the input values before the limiter
            // overwrites the buffer.
            expected.push_back (reference.next (buffer.getSample (0, i), buffer.getSample (1, i)));
        }

        for (int start = 0, size = c.firstBlock; start < length; start += size, size = (size + c.blockStep) % 2000 + 1)
        {
            const int n = std::min (size, length - start);
            limiter.process (buffer.getWritePointer (0, start), buffer.getWritePointer (1, start), n);
        }

        for (int i = 0; i < length; ++i)
        {
            // The comparison is bit for bit, so any difference in rounding order fails it.
            ASSERT_TRUE (sameBits (buffer.getSample (0, i), expected[(size_t) i][0])) << c.rate << " Hz, left sample " << i;
            ASSERT_TRUE (sameBits (buffer.getSample (1, i), expected[(size_t) i][1])) << c.rate << " Hz, right sample " << i;
        }
    }
}
