#include "EngineTestSupport.h"
#include "common/TestSignals.h"
#include "engine/VekSimpleDelayUnit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using Unit = VekSimpleDelayUnit;
    struct UnitSetting { int index; float value; };

    // Also lets the offset smoother arrive.
    using EngineTest::settleSeconds;

    std::unique_ptr<Unit> makeUnit (double rate, const std::vector<UnitSetting>& settings)
    {
        auto unit = std::make_unique<Unit>();
        // Settings made before the rate is known must survive the rate change.
        for (const auto& s : settings)
            unit->setParameter (s.index, s.value);
        unit->setSampleRate ((float) rate);
        return unit;
    }

    void runUnit (Unit& unit, juce::AudioBuffer<float>& buffer, int blockSize)
    {
        juce::AudioBuffer<float> modulation (2, blockSize);
        modulation.clear();

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
            unit.process (buffer.getWritePointer (0, start), buffer.getWritePointer (1, start), modulation, false, false, n);
        }
    }

    // The unit's output for an input that starts after the settling time; the settling part is
    // cut off again.
    juce::AudioBuffer<float> responseTo (Unit& unit, const juce::AudioBuffer<float>& input, double rate, int blockSize = 256)
    {
        const int settle = (int) (settleSeconds * rate);
        juce::AudioBuffer<float> buffer (2, settle + input.getNumSamples());
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, settle, input, ch, 0, input.getNumSamples());

        runUnit (unit, buffer, blockSize);

        juce::AudioBuffer<float> output (2, input.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, 0, buffer, ch, settle, input.getNumSamples());
        return output;
    }

    using EngineTest::impulseAt;

    double rangeTime (int range, double v)
    {
        const double t = range == 0 ? 0.03 * std::pow (10.0, v) : range == 1 ? std::pow (10.0, v - 1.0) : 0.8 * std::pow (4.0, v);
        return std::min (t, 4.0);
    }

    // The delay time of a range as the unit computes it: e^(a v + b) in float, at most 4 s.
    float rangeTimeInFloat (int range, float v)
    {
        const float t = range == 0 ? std::exp (2.3025851f * v - 3.506558f)
                      : range == 1 ? std::exp (2.3025851f * v - 2.3025851f)
                                   : std::exp (1.3862944f * v - 0.22314353f);
        return std::min (t, 4.0f);
    }

    // The allpass coefficient of a delay of t seconds: 1 minus the fractional part of t x rate.
    float allpassCoefficient (float seconds, double rate)
    {
        const float d = seconds * (float) rate;
        return 1.0f - (d - std::floor (d));
    }

    // Where the right-channel factor comes to rest: the block-rate smoother
    // value = b value + a target, b and a from a 625 Hz pole at the rate, run in float until it
    // stops moving.
    float restingOffsetFactor (float offsetValue, double rate)
    {
        const float target = 1.0f + 0.33f * ((std::exp (2.9957323f * offsetValue) - 1.0f) / 19.0f);
        const double c = 2.0 - std::cos (juce::MathConstants<double>::twoPi * 625.0 / rate);
        const auto b = (float) (c - std::sqrt (c * c - 1.0));
        const float aTarget = (1.0f - b) * target;
        float value = 0.0f;
        for (float previous = -1.0f; value != previous;)
        {
            previous = value;
            value = b * value + aTarget;
        }
        return value;
    }

    double feedbackGain (double v) { return std::pow (v, 0.7) * 1.1; }

    const double rates[] = { 44100.0, 48000.0, 96000.0 };
}

TEST (SimpleDelayUnit, DelayTimesFollowRangesAndTempo)
{
    struct Case { const char* name; int range; float value; bool sync; float bpm; double expected; };
    const Case cases[] = {
        { "medium 0.5", 1, 0.5f, false, 120.0f, 0.316227766 },
        { "short 0.5", 0, 0.5f, false, 120.0f, 0.0948683298 },
        { "long 0.5", 2, 0.5f, false, 120.0f, 1.6 },
        { "long 1", 2, 1.0f, false, 120.0f, 3.2 },
        { "short 0", 0, 0.0f, false, 120.0f, 0.03 },
        { "medium 1", 1, 1.0f, false, 120.0f, 1.0 },
        { "sync 1/16 dotted at 120", 1, 0.5f, true, 120.0f, 22.5 / 120.0 },
        { "sync 1/1 at 120", 1, 1.0f, true, 120.0f, 2.0 },
        { "sync 1/128 at 120 raised to 30 ms", 1, 0.0f, true, 120.0f, 0.03 },
        { "sync 1/1 at 30 limited to 4 s", 1, 1.0f, true, 30.0f, 4.0 },
        { "sync 1/4 triplet at 90", 1, (21.0f - 8.5f) / 21.0f, true, 90.0f, 39.96 / 90.0 },
        { "unknown range", 3, 0.5f, false, 120.0f, -1.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Unit::delayTimeSeconds (c.range, c.value, c.sync, c.bpm), c.expected, std::abs (c.expected) * 2.0e-6) << c.name;
}

TEST (SimpleDelayUnit, DipDepthFollowsTheTime)
{
    struct Case { float time; double expected; };
    const Case cases[] = { { 0.03f, 0.99 }, { 0.5f, 0.90252366 }, { 3.2f, 0.40 }, { 4.0f, 0.25110410 } };

    for (const auto& c : cases)
        EXPECT_NEAR (Unit::dipDepth (c.time), c.expected, 1.0e-6) << c.time;
}

TEST (SimpleDelayUnit, SaturationIsThePadeApproximantWithinPlusMinusOne)
{
    const auto pade = [] (double x)
    {
        const double s = x * x;
        const double value = ((((s + 378) * s + 17325) * s + 135135) * x) / (((28 * s + 3150) * s + 62370) * s + 135135);
        return std::clamp (value, -1.0, 1.0);
    };

    const float inf = std::numeric_limits<float>::infinity();
    struct Case { float input; double expected; };
    const Case cases[] = {
        { 0.0f, 0.0 }, { 0.1f, pade (0.1) }, { -0.5f, pade (-0.5) }, { 1.0f, pade (1.0) }, { 2.5f, pade (2.5) },
        { 4.9f, pade (4.9) }, { 5.0f, 1.0 }, { 1.0e6f, 1.0 }, { -3.0e38f, -1.0 }, { inf, 1.0 }, { -inf, -1.0 },
    };

    for (const auto& c : cases)
    {
        const Float4 result = Unit::saturate (float4 (c.input));
        EXPECT_NEAR (result[0], c.expected, 2.0e-7) << c.input;
        EXPECT_LE (std::abs (result[0]), 1.0f) << c.input;
    }

    EXPECT_EQ (Unit::saturate (float4 (std::nanf (""))) [0], -1.0f);
}

// The echo of an impulse begins exactly floor (T x rate) samples after it, at the height of the
// allpass coefficient, at both ends and the middle of every range; after the 1 Hz glide the time
// is exact, also for the long range.
TEST (SimpleDelayUnit, ImpulseEchoesAtTheDelayTime)
{
    for (const double rate : rates)
        for (int range = 0; range < 3; ++range)
            for (const float value : { 0.0f, 0.5f, 1.0f })
            {
                auto unit = makeUnit (rate, { { Unit::feedbackSetting, 0.0f }, { Unit::timeRangeSetting, (float) range },
                                              { Unit::delayTimeSetting, value } });
                const float time = rangeTimeInFloat (range, value);
                EXPECT_NEAR (time, rangeTime (range, value), 1.0e-6 * time);
                const int delay = EngineTest::wholeDelay (time, rate);
                const int position = 100;
                const auto output = responseTo (*unit, impulseAt (position + delay + 200, position), rate);

                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto where = "range " + std::to_string (range) + " value " + std::to_string (value) + " at "
                                       + std::to_string (rate) + " channel " + std::to_string (ch);
                    EXPECT_EQ (EngineTest::echoStart (output, ch, position + 1) - position, delay) << where;
                    EXPECT_NEAR (output.getSample (ch, position + delay), allpassCoefficient (time, rate), 1.0e-6) << where;
                }
            }
}

TEST (SimpleDelayUnit, RightChannelOffsetStretchesTheRightTime)
{
    struct Case { const char* name; int range; float value; float offset; double factor; };
    const Case cases[] = {
        { "no offset", 1, 0.5f, 0.0f, 1.0 },
        { "half offset", 1, 0.5f, 0.5f, 1.0 + 0.33 * EngineTest::levelCurve (0.5) },
        { "full offset", 1, 0.5f, 1.0f, 1.33 },
        { "full offset on 3.2 s, limited to 4 s", 2, 1.0f, 1.0f, 4.0 / 3.2 },
    };

    for (const auto& c : cases)
    {
        const double rate = 48000.0;
        auto unit = makeUnit (rate, { { Unit::feedbackSetting, 0.0f }, { Unit::timeRangeSetting, (float) c.range },
                                      { Unit::delayTimeSetting, c.value }, { Unit::offsetSetting, c.offset } });
        const float leftTime = rangeTimeInFloat (c.range, c.value);
        const float rightTime = std::min (leftTime * restingOffsetFactor (c.offset, rate), 4.0f);
        EXPECT_NEAR (rightTime / leftTime, c.factor, 1.0e-6) << c.name;
        const int left = EngineTest::wholeDelay (leftTime, rate);
        const int right = EngineTest::wholeDelay (rightTime, rate);
        const auto output = responseTo (*unit, impulseAt (100 + right + 200, 100), rate);

        EXPECT_EQ (EngineTest::echoStart (output, 0, 101) - 100, left) << c.name;
        EXPECT_EQ (EngineTest::echoStart (output, 1, 101) - 100, right) << c.name;
    }
}

// Ping-pong: both lines take the mono sum, the right reads at twice the left time and both are
// fed from the right output: left hears T, 3T, 5T, right 2T, 4T, each echo beginning exactly at
// the sum of the whole delays it has passed.
TEST (SimpleDelayUnit, PingPongAlternatesBetweenTheChannels)
{
    for (const double rate : rates)
    {
        auto unit = makeUnit (rate, { { Unit::feedbackSetting, 0.5f }, { Unit::pingPongSetting, 1.0f },
                                      { Unit::lowCutSetting, 0.0f }, { Unit::highCutSetting, 1.0f } });
        const float leftTime = rangeTimeInFloat (1, 0.5f);
        const int t = EngineTest::wholeDelay (leftTime, rate);
        const int twoT = EngineTest::wholeDelay (2.0f * leftTime, rate);
        const int position = 100;
        const auto output = responseTo (*unit, impulseAt (position + 3 * twoT, position, true, false), rate);

        // Each echo is searched for from just after the previous one on its channel, whose
        // allpass tail has died away by then (the feedback filters' tails have not: the fifth
        // echo is only checked for its height).
        struct Echo { int channel; int start; int searchFrom; };
        const Echo echoes[] = { { 0, t, 1 }, { 1, twoT, 1 }, { 0, twoT + t, t + 1000 }, { 1, 2 * twoT, twoT + 1000 } };

        for (size_t k = 0; k < std::size (echoes); ++k)
        {
            const auto& e = echoes[k];
            const std::string where = "echo " + std::to_string (k + 1) + ", " + std::to_string (rate);
            EXPECT_EQ (EngineTest::echoStart (output, e.channel, position + e.searchFrom) - position, e.start) << where;
            EXPECT_GT (output.getMagnitude (e.channel, position + e.start, 40), 0.1f) << where;
        }

        EXPECT_GT (output.getMagnitude (0, position + 2 * twoT + t, 40), 0.05f) << "echo 5, " << rate;

        // Nothing on the left between T and 3T, nothing on the right before 2T or between 2T and 4T.
        EXPECT_LT (output.getMagnitude (0, position + t + 200, twoT - 400), 1.0e-3f) << rate;
        EXPECT_LT (output.getMagnitude (1, position + 1, twoT - 1), 1.0e-6f) << rate;
        EXPECT_LT (output.getMagnitude (1, position + twoT + 200, twoT - 400), 1.0e-3f) << rate;
    }
}

namespace
{
    // Amplitudes of the first echoes of a sine burst, per channel: [channel][echo - 1].
    struct EchoLevels { double levels[2][3]; };

    EchoLevels echoLevelsOf (Unit& unit, double rate, double frequency, float amplitude, bool rightInput = true)
    {
        const double t = rangeTime (1, 0.5) * rate;
        const int start = 1000, length = (int) (0.1 * rate);
        const auto input = EngineTest::sineBurst (start + (int) (3.5 * t) + length, frequency, rate, amplitude,
                                                  start, start + length, true, rightInput);
        const auto output = responseTo (unit, input, rate);

        EchoLevels result {};
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 1; k <= 3; ++k)
            {
                const int from = start + (int) std::lround (k * t) + length / 4;
                result.levels[ch][k - 1] = EngineTest::sineAmplitude (output, ch, from, from + length / 2, frequency, rate) / amplitude;
            }
        return result;
    }
}

TEST (SimpleDelayUnit, FeedbackScalesEachEcho)
{
    struct Case { float feedback; double frequency; };
    const Case cases[] = { { 0.2f, 1000.0 }, { 0.5f, 1000.0 }, { 1.0f, 1000.0 }, { 0.5f, 5000.0 } };

    for (const double rate : rates)
        for (const auto& c : cases)
        {
            auto unit = makeUnit (rate, { { Unit::feedbackSetting, c.feedback }, { Unit::lowCutSetting, 0.0f }, { Unit::highCutSetting, 1.0f } });
            const auto echoes = echoLevelsOf (*unit, rate, c.frequency, 0.02f);
            const double band = EngineTest::highPassMagnitude (20.0, c.frequency, rate) * EngineTest::lowPassMagnitude (17000.0, c.frequency, rate);
            const double ratio = feedbackGain (c.feedback) * band;

            EXPECT_NEAR (echoes.levels[0][0], 1.0, 2.0e-3) << c.feedback << " at " << rate;
            EXPECT_NEAR (echoes.levels[0][1] / echoes.levels[0][0], ratio, ratio * 2.0e-3) << c.feedback << " at " << rate;
            EXPECT_NEAR (echoes.levels[0][2] / echoes.levels[0][1], ratio, ratio * 2.0e-3) << c.feedback << " at " << rate;
        }
}

// The cross term carries the feedback gain a second time: with the input on the left only, the
// second echo is (1 - x) fb on the left and x fb^2 on the right.
TEST (SimpleDelayUnit, CrossFeedbackMovesEchoesToTheOtherChannel)
{
    for (const float cross : { 0.0f, 0.5f, 1.0f })
    {
        const double rate = 48000.0, frequency = 1000.0;
        auto unit = makeUnit (rate, { { Unit::feedbackSetting, 0.5f }, { Unit::crossFeedbackSetting, cross },
                                      { Unit::lowCutSetting, 0.0f }, { Unit::highCutSetting, 1.0f } });
        const auto echoes = echoLevelsOf (*unit, rate, frequency, 0.02f, false);
        const double fb = feedbackGain (0.5);
        const double band = EngineTest::highPassMagnitude (20.0, frequency, rate) * EngineTest::lowPassMagnitude (17000.0, frequency, rate);

        EXPECT_NEAR (echoes.levels[0][0], 1.0, 2.0e-3) << cross;
        EXPECT_NEAR (echoes.levels[1][0], 0.0, 1.0e-4) << cross;
        EXPECT_NEAR (echoes.levels[0][1], (1.0 - cross) * fb * band, 2.0e-3) << cross;
        EXPECT_NEAR (echoes.levels[1][1], cross * fb * fb * band, 2.0e-3) << cross;
    }
}

// A tone at a corner frequency of the feedback band limit loses 3 dB per pass (x 0.7071), also
// when the cutoff was set before the sample rate was known.
TEST (SimpleDelayUnit, FeedbackBandLimitFollowsItsCutoffs)
{
    struct Case { const char* name; float lowCut; float highCut; };
    const Case cases[] = {
        { "low cut 0.5", 0.5f, 1.0f },
        { "low cut 1", 1.0f, 1.0f },
        { "high cut 0", 0.0f, 0.0f },
        { "high cut 0.5", 0.0f, 0.5f },
    };

    for (const double rate : rates)
        for (const auto& c : cases)
        {
            const double lowCut = 20.0 + 3480.0 * EngineTest::levelCurve (c.lowCut);
            const double highCut = 300.0 + 16700.0 * EngineTest::levelCurve (c.highCut);
            const double frequency = c.lowCut > 0.0f ? lowCut : highCut;
            auto unit = makeUnit (rate, { { Unit::feedbackSetting, 0.5f }, { Unit::lowCutSetting, c.lowCut }, { Unit::highCutSetting, c.highCut } });
            const auto echoes = echoLevelsOf (*unit, rate, frequency, 0.02f);
            const double expected = feedbackGain (0.5) * EngineTest::highPassMagnitude (lowCut, frequency, rate)
                                    * EngineTest::lowPassMagnitude (highCut, frequency, rate);

            EXPECT_NEAR (echoes.levels[0][1] / echoes.levels[0][0], expected, expected * 3.0e-3) << c.name << " at " << rate;
        }
}

// Feedback above 1 grows until the saturator limits it: each feedback contribution stays within
// +-1, and the cross term (fb x) at most 1.1.
TEST (SimpleDelayUnit, SaturationBoundsRunawayFeedback)
{
    struct Case { float cross; float bound; };
    const Case cases[] = { { 0.0f, 1.0f }, { 1.0f, 1.1f } };

    for (const auto& c : cases)
    {
        const double rate = 48000.0;
        auto unit = makeUnit (rate, { { Unit::feedbackSetting, 1.0f }, { Unit::crossFeedbackSetting, c.cross },
                                      { Unit::lowCutSetting, 0.0f }, { Unit::highCutSetting, 1.0f } });
        const int burst = (int) (0.2 * rate);
        const int length = (int) (12.0 * rate);
        const auto output = responseTo (*unit, EngineTest::sineBurst (length, 200.0, rate, 0.5f, 0, burst), rate);

        const auto afterInput = [&] (int from, int to)
        {
            float largest = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = from; i < to; ++i)
                    largest = std::max (largest, std::abs (output.getSample (ch, i)));
            return largest;
        };

        EXPECT_LE (afterInput (burst + (int) (0.4 * rate), length), c.bound * 1.02f) << c.cross;
        // Held up by the saturator, not decaying.
        const float late = afterInput (length - (int) rate, length);
        EXPECT_GT (late, 0.4f) << c.cross;
        EXPECT_NEAR (late, afterInput (length - (int) (4.0 * rate), length - (int) (3.0 * rate)), 0.05f * late) << c.cross;
    }
}

TEST (SimpleDelayUnit, UnusedSettingIndicesChangeNothing)
{
    const double rate = 44100.0;
    const auto input = EngineTest::sineBurst ((int) rate, 440.0, rate, 0.5f, 0, (int) (0.2 * rate));

    auto reference = makeUnit (rate, {});
    auto probed = makeUnit (rate, {});
    for (const int index : { 2, 3, 8, 9, 13, 14, 100, -1 })
        probed->setParameter (index, 0.9f);

    juce::AudioBuffer<float> a (input), b (input);
    runUnit (*reference, a, 256);
    runUnit (*probed, b, 256);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

TEST (SimpleDelayUnit, TempoOfZeroOrBelowMeans120)
{
    for (const float bpm : { 0.0f, -5.0f, std::nanf ("") })
    {
        const double rate = 48000.0;
        auto unit = makeUnit (rate, { { Unit::feedbackSetting, 0.0f }, { Unit::syncSetting, 1.0f },
                                      { Unit::delayTimeSetting, (21.0f - 6.5f) / 21.0f } });
        unit->setTempo (60.0f);
        unit->setTempo (bpm);
        // A quarter note at 120 bpm: 0.5 s.
        const auto output = responseTo (*unit, impulseAt (100 + (int) rate, 100), rate);
        EXPECT_EQ (EngineTest::echoStart (output, 0, 101) - 100, 24000) << bpm;
    }
}

TEST (SimpleDelayUnit, ClearSilencesTheLines)
{
    const double rate = 44100.0;
    auto unit = makeUnit (rate, { { Unit::feedbackSetting, 0.5f } });
    auto input = EngineTest::sineBurst ((int) (settleSeconds * rate), 440.0, rate, 0.5f, 0, (int) (3.0 * rate));
    runUnit (*unit, input, 256);

    unit->clear();
    juce::AudioBuffer<float> silence (2, (int) (2.0 * rate));
    silence.clear();
    runUnit (*unit, silence, 256);

    // Silent but for what the 1e-25 state bias leaves.
    EXPECT_LT (silence.getMagnitude (0, silence.getNumSamples()), 1.0e-20f);
}

namespace
{
    // Whether a time of t seconds is a whole number of samples as the unit reads it: t x rate in
    // float.
    bool isWholeNumberOfSamples (float seconds, double rate)
    {
        const float d = seconds * (float) rate;
        return d == std::floor (d);
    }
}

// A sine through a time glide from a fraction of a sample onto a whole number of samples and
// back, across a few hundred whole numbers each way: no step on the way, in or out of the exact
// read, and once the glide has arrived the output is the input exactly that many samples late.
TEST (SimpleDelayUnit, GlideOntoAWholeNumberOfSamplesEndsInTheExactDelay)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        const float wholeTime = rangeTimeInFloat (0, 0.0f);     // 30 ms
        const float fractionalTime = rangeTimeInFloat (0, 0.1f);
        ASSERT_TRUE (isWholeNumberOfSamples (wholeTime, rate)) << rate;
        ASSERT_FALSE (isWholeNumberOfSamples (fractionalTime, rate)) << rate;

        auto unit = makeUnit (rate, { { Unit::feedbackSetting, 0.0f }, { Unit::timeRangeSetting, 0.0f },
                                      { Unit::delayTimeSetting, 0.1f } });
        const int delay = EngineTest::wholeDelay (wholeTime, rate);
        // The time changes at block starts, after the settling time and 7 s later.
        const int blockSize = 256;
        const int settle = (int) (settleSeconds * rate) / blockSize * blockSize;
        const int there = settle + (int) (7.0 * rate) / blockSize * blockSize;
        const int back = there + (int) (7.0 * rate) / blockSize * blockSize;
        const double frequency = 1000.0;
        const float amplitude = 0.5f;
        const int length = back + (int) (3.0 * rate);
        const auto input = EngineTest::sineBurst (length, frequency, rate, amplitude, 0, length);
        auto buffer = input;
        juce::AudioBuffer<float> modulation (2, blockSize);

        for (int start = 0; start < length; start += blockSize)
        {
            if (start == there || start == back)
                unit->setParameter (Unit::delayTimeSetting, start == there ? 0.0f : 0.1f);

            const int n = juce::jmin (blockSize, length - start);
            unit->process (buffer.getWritePointer (0, start), buffer.getWritePointer (1, start), modulation, false, false, n);
        }

        // A sine's second difference is at most amplitude x (2 pi f / rate)^2; the glide moves the
        // pitch by a few per cent and the interpolator moves its fraction unevenly: within 3 times
        // that. Resetting the interpolator's state at a switch would step by about the amplitude.
        const double smooth = 3.0 * amplitude * std::pow (juce::MathConstants<double>::twoPi * frequency / rate, 2.0);
        for (int ch = 0; ch < 2; ++ch)
        {
            double largestStep = 0.0;
            for (int i = settle + 1; i + 1 < length; ++i)
                largestStep = std::max (largestStep, std::abs ((double) buffer.getSample (ch, i + 1) - 2.0 * buffer.getSample (ch, i)
                                                               + buffer.getSample (ch, i - 1)));
            EXPECT_LT (largestStep, smooth) << rate << " Hz, channel " << ch;

            for (int i = back - (int) rate; i < back; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i - delay)) << rate << " Hz, channel " << ch << ", sample " << i;
        }
    }
}

namespace
{
    // A 1 kHz sine through the unit with feedback off, in blocks of 512, at the longest delay time;
    // after `changeAfter` seconds (the start-up glides have come to rest) the setting changes.
    // Steps are looked at from `quietAfter` seconds after the change on, for `window` seconds;
    // both echoes sound by then.
    struct GlideEndCase
    {
        const char* name;
        double rate;
        std::vector<UnitSetting> settings;
        UnitSetting change;
        double quietAfter, window;
        double changeAfter = 2.7;
    };

    struct GlideEnd
    {
        double largestStep[2];
        // Each channel's last 10 ms are those of a unit that had the new setting from the start.
        bool endsAsSettled[2];
    };

    // The unit, with the case's settings (the new setting too when `changed`), and the sine run
    // through it in blocks of 512.
    juce::AudioBuffer<float> glideEndOutput (const GlideEndCase& c, bool changed, int changeAt, int length)
    {
        std::vector<UnitSetting> settings { { Unit::feedbackSetting, 0.0f }, { Unit::timeRangeSetting, 2.0f },
                                            { Unit::delayTimeSetting, 1.0f } };
        settings.insert (settings.end(), c.settings.begin(), c.settings.end());
        if (changed)
            settings.push_back (c.change);
        auto unit = makeUnit (c.rate, settings);

        constexpr int blockSize = 512;
        auto buffer = TestSignals::sine (length, 1000.0, c.rate, 0.5f);
        juce::AudioBuffer<float> modulation (2, blockSize);

        for (int start = 0; start < length; start += blockSize)
        {
            if (start == changeAt)
                unit->setParameter (c.change.index, c.change.value);

            const int n = juce::jmin (blockSize, length - start);
            unit->process (buffer.getWritePointer (0, start), buffer.getWritePointer (1, start), modulation, false, false, n);
        }

        return buffer;
    }

    GlideEnd runGlideEnd (const GlideEndCase& c, bool arrives)
    {
        constexpr int blockSize = 512;
        const int changeAt = (int) (c.changeAfter * c.rate) / blockSize * blockSize;
        const int from = changeAt + (int) (c.quietAfter * c.rate);
        const int length = from + (int) (c.window * c.rate);
        const auto output = glideEndOutput (c, false, changeAt, length);
        const auto settled = arrives ? glideEndOutput (c, true, -1, length) : juce::AudioBuffer<float>();
        GlideEnd result {};

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = from + 1; i < length; ++i)
                result.largestStep[ch] = std::max (result.largestStep[ch], std::abs ((double) output.getSample (ch, i) - output.getSample (ch, i - 1)));

            result.endsAsSettled[ch] = arrives;
            for (int i = length - (int) (0.01 * c.rate); i < length && arrives; ++i)
                result.endsAsSettled[ch] = result.endsAsSettled[ch] && TestSignals::sameBits (output.getSample (ch, i), settled.getSample (ch, i));
        }

        return result;
    }
}

// A glide arrives where it is going without a jump, at 8 to 768 kHz and the longest delay (3.2 s):
// once the glide has slowed down (the echo's pitch moves by under 0.2 %), the echoes of a 1 kHz
// sine step from sample to sample by no more than the sine itself does. The right channel's
// factor, back from an offset, runs on into 1 exactly: it stopped a few rounding steps short and
// was then set to 1 at once, so the right echo jumped by tens of samples. And the reads move on
// finer than a float step of the delay (a quarter of a sample at 768 kHz), which made steps half
// as large again as the sine's. A new time moves a resting read's rounding to a float by up to that
// quarter of a sample: the reads take it up and let it die away with the glide, so that from the
// change on the steps stay within 1.5 times the sine's; a read that jumped with the rounding at
// each step of the glide stepped by 1.6 times. Where a window reaches the glide's arrival (at 8
// and 48 kHz, where that costs little), the echoes end bit for bit as those of a unit set so
// from the start.
TEST (SimpleDelayUnit, AGlideArrivesWithoutAJump)
{
    constexpr float offset = 0.1f; // the right time 0.6 % longer
    const std::vector<UnitSetting> withOffset { { Unit::offsetSetting, offset } };
    const UnitSetting offsetBackToZero { Unit::offsetSetting, 0.0f };
    const std::vector<UnitSetting> shorter { { Unit::delayTimeSetting, 0.999f } };
    const UnitSetting longest { Unit::delayTimeSetting, 1.0f };

    struct Case
    {
        GlideEndCase glide;
        bool arrives; // within the window
        double largestStep = 1.01; // times the sine's own
    };

    const Case cases[] = {
        { { "offset back to 0", 48000.0, withOffset, offsetBackToZero, 0.6, 4.4 }, true },
        { { "offset back to 0", 192000.0, withOffset, offsetBackToZero, 0.6, 1.4 }, false },
        { { "offset back to 0", 768000.0, withOffset, offsetBackToZero, 0.6, 1.4 }, false },
        { { "offset back to 0", 8000.0, withOffset, offsetBackToZero, 0.6, 4.4 }, true },
        // A factor within 1.0001 of 1 rests at 1.
        { { "offset back to 0.001", 48000.0, withOffset, { Unit::offsetSetting, 0.001f }, 0.6, 4.4 }, true },
        { { "offset from 0", 192000.0, {}, { Unit::offsetSetting, offset }, 0.6, 1.4 }, false },
        { { "delay time up to 3.2 s", 48000.0, shorter, longest, 0.7, 5.0 }, true },
        { { "delay time up to 3.2 s", 768000.0, shorter, longest, 0.7, 1.3 }, false },
        // Once the echoes sound, 0.18 ms shorter: looked at from the change on.
        { { "delay time down from 3.2 s by 0.18 ms", 768000.0, {}, { Unit::delayTimeSetting, 0.99996f }, 0.0, 0.1, 3.3 }, false, 1.5 },
    };

    for (const auto& [c, arrives, largestStep] : cases)
    {
        const auto where = juce::String (c.name) + " at " + juce::String (c.rate / 1000.0) + " kHz";
        const auto end = runGlideEnd (c, arrives);
        // 2 x 0.5 x sin (pi f / rate): the largest step of the sine, whatever its phase.
        const double sinesOwn = std::sin (juce::MathConstants<double>::pi * 1000.0 / c.rate);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_LT (end.largestStep[ch], largestStep * sinesOwn) << where << ", channel " << ch;

            if (arrives)
            {
                EXPECT_TRUE (end.endsAsSettled[ch]) << where << ", channel " << ch;
            }
        }
    }
}
