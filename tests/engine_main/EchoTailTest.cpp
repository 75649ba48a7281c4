#include "common/EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// After a full-scale tone near the top of the band the echoes die away at every delay time: also
// where the time is a whole number of samples, which the delay reads exactly, with no state of its
// interpolator left to ring at half the rate.
TEST (EchoTail, EchoesOfALoudHighToneDieAway)
{
    struct Case { double rate; int range; float value; float feedback; bool wholeSamples; };
    const Case cases[] = {
        { 48000.0, 0, 0.0f, 0.0f, true },   // 30 ms
        { 48000.0, 2, 0.0f, 0.0f, true },   // 0.8 s
        { 48000.0, 2, 0.5f, 0.0f, true },   // 1.6 s
        { 44100.0, 0, 0.0f, 0.0f, true },   // 30 ms
        { 44100.0, 2, 0.0f, 0.0f, true },   // 0.8 s
        { 48000.0, 0, 0.0f, 0.5f, true },
        { 44100.0, 0, 0.0f, 0.5f, true },
        { 48000.0, 0, 0.1f, 0.0f, false },  // 37.8 ms
        { 48000.0, 0, 0.1f, 0.5f, false },
        { 44100.0, 1, 0.5f, 0.0f, false },  // 316 ms
    };

    for (const auto& c : cases)
    {
        const auto where = std::to_string ((int) c.rate) + " Hz, range " + std::to_string (c.range) + " value "
                           + std::to_string (c.value) + ", feedback " + std::to_string (c.feedback);

        // The time as the delay computes it, e^(a v + b) in float, and in samples t x rate in float.
        const float time = c.range == 0 ? std::exp (2.3025851f * c.value - 3.506558f)
                         : c.range == 1 ? std::exp (2.3025851f * c.value - 2.3025851f)
                                        : std::exp (1.3862944f * c.value - 0.22314353f);
        const float delay = time * (float) c.rate;
        ASSERT_EQ (delay == std::floor (delay), c.wholeSamples) << where;

        const int blockSize = 512;
        auto engine = EngineHarness::make (c.rate, blockSize, { { "output_dry", 0.0f }, { "simple_timerange", (float) c.range },
                                                                { "simple_delaytime", c.value },
                                                                { "delayshared_feedback", c.feedback } });
        EngineHarness::settle (*engine, c.rate, blockSize);

        const int toneEnd = (int) (0.5 * c.rate);
        const int lastEcho = toneEnd + (int) delay + 1;
        const int quietFrom = lastEcho + (int) (3.0 * c.rate);
        juce::AudioBuffer<float> buffer (2, quietFrom + (int) c.rate);
        buffer.clear();
        for (int i = 0; i < toneEnd; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, (float) std::sin (juce::MathConstants<double>::twoPi * 10000.0 * i / c.rate));

        EngineHarness::run (*engine, buffer, blockSize);

        const auto largest = [&] (int from, int to)
        {
            return std::max (buffer.getMagnitude (0, from, to - from), buffer.getMagnitude (1, from, to - from));
        };
        EXPECT_GT (largest (lastEcho - toneEnd / 2, lastEcho), 0.1f) << where << ": the echo";
        EXPECT_LT (largest (quietFrom, buffer.getNumSamples()), 1.0e-9f) << where << ": the tail";
    }
}
