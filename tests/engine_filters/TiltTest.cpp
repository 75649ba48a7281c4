/*
 * Checks PostFilterTilt against expectations. A centred tilt passes random noise through to within
 * 1e-6 at each rate and crossover. The gain at five test frequencies matches Expected::tiltGain.
 * Raising the tilt lowers the 30 Hz gain and raises the 16 kHz gain, and the far cut and boosted
 * sides mirror each other. Every test builds a fresh filter, sets tilt and crossover through
 * setParameter, then sets the sample rate, and only then wraps the filter in a UnitDriver that
 * runs or measures it.
 */
#include "FilterResponse.h"

#include "engine/PostFilterTilt.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

    // The enum is unscoped, so tiltSetting is 0 and crossoverSetting is 1; these are the parameter
    // indices handed to setParameter.
    enum TiltSetting { tiltSetting, crossoverSetting };

    using Expected::tiltGain;
}

TEST (TiltFilter, CentredTiltPassesTheInput)
{
    for (const double rate : rates)
        for (const float crossover : { 0.0f, 0.4f, 1.0f })
        {
            PostFilterTilt tilt;
            tilt.setParameter (tiltSetting, 0.5f);
            tilt.setParameter (crossoverSetting, crossover);
            tilt.setSampleRate ((float) rate);
            UnitDriver driver (tilt);
            driver.settle();

            // The seed is fixed, so a failure replays the same noise; samples are uniform in [-1,
            // 1) on both channels.
            juce::Random random (7);
            juce::AudioBuffer<float> noise (2, 4096);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < noise.getNumSamples(); ++i)
                    noise.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

            // The filter runs on a copy so that noise stays as the reference for the
            // sample-by-sample comparison.
            auto output = noise;
            driver.run (output);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < noise.getNumSamples(); ++i)
                    ASSERT_NEAR (output.getSample (ch, i), noise.getSample (ch, i), 1.0e-6f)
                        << rate << " Hz rate, crossover value " << crossover << ", channel " << ch << ", sample " << i;
        }
}

TEST (TiltFilter, ResponseFollowsTiltAndCrossover)
{
    for (const double rate : rates)
        for (const float tiltValue : { 0.0f, 0.2f, 0.75f, 1.0f })
            for (const float crossover : { 0.0f, 0.5f, 1.0f })
            {
                PostFilterTilt tilt;
                tilt.setParameter (tiltSetting, tiltValue);
                tilt.setParameter (crossoverSetting, crossover);
                tilt.setSampleRate ((float) rate);
                UnitDriver driver (tilt);

                for (const double hz : { 20.0, 150.0, 1000.0, 5000.0, 18000.0 })
                {
                    const double expected = tiltGain (tiltValue, crossover, hz, rate);
                    const double measured = driver.gainAt (hz, rate);
                    EXPECT_TRUE (Expected::close (measured, expected))
                        << "tilt " << tiltValue << ", crossover " << crossover << ", " << rate << " Hz rate, at " << hz
                        << " Hz: " << measured << " against " << expected;
                }
            }
}

TEST (TiltFilter, LowAndHighGainsMoveInOppositeDirections)
{
    const double rate = 48000.0;
    // These start values are beaten by any first measurement, so from the second tilt value on,
    // the 30 Hz gain must fall strictly and the 16 kHz gain must rise strictly.
    double previousLow = 1.0e9, previousHigh = 0.0;

    for (const float tiltValue : { 0.0f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.0f })
    {
        PostFilterTilt tilt;
        tilt.setParameter (tiltSetting, tiltValue);
        tilt.setParameter (crossoverSetting, 0.5f);
        tilt.setSampleRate ((float) rate);
        UnitDriver driver (tilt);

        const double low = driver.gainAt (30.0, rate);
        const double high = driver.gainAt (16000.0, rate);
        EXPECT_LT (low, previousLow) << "tilt " << tiltValue;
        EXPECT_GT (high, previousHigh) << "tilt " << tiltValue;
        previousLow = low;
        previousHigh = high;
    }
}

// Far from the crossover one part carries almost everything: the output is half the input plus
// half the input times that part's weight, 2 on the boosted side and 1/2 on the cut side.
TEST (TiltFilter, CutSideMirrorsTheBoostedSide)
{
    struct Case { const char* name; float tiltValue, crossover; double hz; double expected; };
    // With weights 2 and 1/2, the formula above gives 0.5 + 0.5 x 2 = 1.5 on the boosted side and
    // 0.5 + 0.5 x 0.5 = 0.75 on the cut side; a crossover of 0 puts 20 kHz far above it, and a
    // crossover of 1 puts 20 Hz far below it.
    const Case cases[] = {
        { "tilt +6, highs boosted", 1.0f, 0.0f, 20000.0, 1.5 },
        { "tilt +6, lows cut", 1.0f, 1.0f, 20.0, 0.75 },
        { "tilt -6, lows boosted", 0.0f, 1.0f, 20.0, 1.5 },
        { "tilt -6, highs cut", 0.0f, 0.0f, 20000.0, 0.75 },
    };
    const double rate = 96000.0;

    for (const auto& c : cases)
    {
        PostFilterTilt tilt;
        tilt.setParameter (tiltSetting, c.tiltValue);
        tilt.setParameter (crossoverSetting, c.crossover);
        tilt.setSampleRate ((float) rate);
        // The tolerance is 1% of the expected gain, 0.015 for 1.5 and 0.0075 for 0.75.
        EXPECT_NEAR (UnitDriver (tilt).gainAt (c.hz, rate), c.expected, 0.01 * c.expected) << c.name;
    }
}
