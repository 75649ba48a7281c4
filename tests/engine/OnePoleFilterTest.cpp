/*
 * Tests OnePoleFilter's coefficients against fixed values and against
 * EngineTest::onePoleCoefficient at three rates. It also checks the starting coefficients of both
 * forms, a zero cutoff, and the state clearing done by clearState and setSampleRate. lowPass and
 * highPass take a channel index as their second argument, and each channel keeps its own state
 * slot. The last test runs a low cut followed by a high cut, both sample by sample and through
 * OnePoleKernel::lowCutThenHighCut. It measures, in float steps, how far the result drifts from a
 * double-precision run that uses the same float coefficients.
 */
#include "EngineTestSupport.h"
#include "engine/OnePoleFilter.h"
#include "engine/OnePoleKernel.h"

#include <gtest/gtest.h>

#include <cmath>

// The tolerance is relative, 2e-6 of each expected value, so the 7e-05 case at 1 Hz is held just
// as tightly as the 0.8 case at Nyquist.
TEST (OnePoleFilter, CoefficientsMatchTheReferenceValues)
{
    struct Case { float cutoff; float rate; double expected; };
    const Case cases[] = {
        { 1.0f, 44100.0f, 7.1232826e-05 },
        { 10.0f, 44100.0f, 7.1187213e-04 },
        { 20.0f, 44100.0f, 1.4227320e-03 },
        { 1000.0f, 44100.0f, 0.066605769 },
        { 18000.0f, 44100.0f, 0.70991844 },
        { 22050.0f, 44100.0f, 0.80536413 },
        { 18000.0f, 96000.0f, 0.39998794 },
    };

    for (const auto& c : cases)
    {
        OnePoleFilter filter;
        filter.setSampleRate (c.rate);
        filter.setCutoff (c.cutoff);
        EXPECT_NEAR (filter.coefficient, c.expected, c.expected * 2.0e-6) << c.cutoff << " Hz at " << c.rate << " Hz";
    }
}

TEST (OnePoleFilter, CoefficientsFollowTheSeriesAtEveryRate)
{
    const float cutoffs[] = { 1.0f, 20.0f, 300.0f, 1000.0f, 3800.0f, 17000.0f, 18000.0f };
    const float rates[] = { 44100.0f, 48000.0f, 96000.0f };

    for (const auto rate : rates)
        for (const auto cutoff : cutoffs)
        {
            OnePoleFilter filter;
            filter.setSampleRate (rate);
            filter.setCutoff (cutoff);
            const double expected = EngineTest::onePoleCoefficient (cutoff, rate);
            EXPECT_NEAR (filter.coefficient, expected, expected * 5.0e-6) << cutoff << " Hz at " << rate << " Hz";
            // Even 17 and 18 kHz at 44.1 kHz must keep the coefficient below 1.
            EXPECT_LT (filter.coefficient, 1.0f);
        }
}

TEST (OnePoleFilter, BothFormsStartAtTheirCutoffs)
{
    // The low-pass form starts with the 18000 Hz at 44100 Hz coefficient from the table above, and
    // the high-pass form starts with the 20 Hz one.
    EXPECT_NEAR (OnePoleFilter (OnePoleFilter::Form::lowPass).coefficient, 0.70991844, 2.0e-6);
    EXPECT_NEAR (OnePoleFilter (OnePoleFilter::Form::highPass).coefficient, 1.4227320e-03, 3.0e-9);
}

TEST (OnePoleFilter, ZeroCutoffHoldsTheLowPassAndPassesTheHighPass)
{
    OnePoleFilter filter;
    filter.setCutoff (0.0f);
    // With a coefficient of 0 the high pass returns its input unchanged, and the low pass stays
    // within 1e-20 of zero.
    EXPECT_EQ (filter.coefficient, 0.0f);

    for (const float x : { 0.5f, -0.25f, 1.0f })
        EXPECT_FLOAT_EQ (filter.highPass (x, 0), x);

    EXPECT_LT (std::abs (filter.lowPass (1.0f, 0)), 1.0e-20f);
}

TEST (OnePoleFilter, FirstOutputAfterClearingIsInputTimesCoefficient)
{
    OnePoleFilter filter;
    filter.setCutoff (1000.0f);
    filter.lowPass (0.7f, 0);
    // Clearing after a 0.7 input means the next output depends only on the new input: 0.5 ×
    // 0.066605769 ≈ 0.0333.
    filter.clearState();
    // g for 1000 Hz at 44100 Hz is 0.066605769.
    EXPECT_NEAR (filter.lowPass (0.5f, 0), 0.5 * 0.066605769, 2.0e-8);
    // Channel 1 has never been fed, so its first output is the same product.
    EXPECT_NEAR (filter.lowPass (0.5f, 1), 0.5 * 0.066605769, 2.0e-8);
}

TEST (OnePoleFilter, SetSampleRateWithTheSameRateStillClearsAndRecomputes)
{
    OnePoleFilter filter;
    filter.setCutoff (1000.0f);
    filter.lowPass (1.0f, 0);
    filter.lowPass (1.0f, 1);
    // Overwriting the coefficient proves that setSampleRate recomputes it even when the rate does
    // not change.
    filter.coefficient = 0.5f;

    filter.setSampleRate (44100.0f);

    EXPECT_EQ (filter.state[0], 0.0f);
    EXPECT_EQ (filter.state[1], 0.0f);
    EXPECT_NEAR (filter.coefficient, 0.066605769, 2.0e-7);
}

namespace
{
    // The largest distance, over a stereo sine through a low cut and a high cut, between what
    // the filters give and the same filters stepped exactly (in double, from the same
    // coefficients), in float steps of the sine's amplitude.
    struct Case { const char* name; float lowCut; float highCut; float rate; };
    // The narrow band case crosses the corners, with the low cut at 3000 Hz above the high cut at
    // 300 Hz. The high rate case pushes both coefficients towards small values.
    const Case filterCases[] = {
        { "defaults", 20.0f, 18000.0f, 44100.0f },
        { "narrow band", 3000.0f, 300.0f, 48000.0f },
        { "high rate", 20.0f, 18000.0f, 192000.0f },
    };

    // The exact outputs are computed first, because filterBothChannels overwrites the signal in
    // place. The result is the largest absolute difference divided by one float step at the
    // amplitude.
    template <typename Filter>
    double worstStepsFromExact (const Case& c, Filter&& filterBothChannels)
    {
        constexpr int length = 48000;
        constexpr float amplitude = 0.8f;
        EngineTest::OnePoleInDouble exactLowCut[2], exactHighCut[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            exactLowCut[ch].g = EngineTest::onePoleCoefficientInFloat (c.lowCut, c.rate);
            exactHighCut[ch].g = EngineTest::onePoleCoefficientInFloat (c.highCut, c.rate);
        }

        // A 440 Hz sine spans the whole 48000 samples on both channels.
        auto signal = EngineTest::sineBurst (length, 440.0, c.rate, amplitude, 0, length);
        std::vector<double> exact[2];
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                exact[ch].push_back (exactHighCut[ch].lowPass (exactLowCut[ch].highPass (signal.getSample (ch, i))));

        filterBothChannels (signal, c);

        // For 0.8, which lies in [0.5, 1), one float step is 2^-24, about 5.96e-8.
        const double floatStep = std::nextafter (amplitude, 1.0f) - amplitude;
        double worst = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                worst = std::max (worst, std::abs (signal.getSample (ch, i) - exact[ch][(size_t) i]) / floatStep);
        return worst;
    }

    // The rate is set before the cutoff, so each coefficient is computed at the case's rate.
    void setUp (OnePoleFilter& lowCut, OnePoleFilter& highCut, const Case& c)
    {
        lowCut.setSampleRate (c.rate);
        lowCut.setCutoff (c.lowCut);
        highCut.setSampleRate (c.rate);
        highCut.setCutoff (c.highCut);
    }
}

// Every one-pole of the engine takes one step, whose state update is grouped for speed rather
// than in the plain order: a low cut and a high cut in a row stay within a few float steps of the
// exact filters (3.3 at most in these cases), one sample at a time and in the stereo kernel alike.
TEST (OnePoleFilter, TheStepStaysCloseToTheExactFilter)
{
    for (const auto& c : filterCases)
    {
        const double perSample = worstStepsFromExact (c, [] (juce::AudioBuffer<float>& signal, const Case& k) {
            // The low cut uses the high-pass form, and the high cut keeps the default low-pass
            // form.
            OnePoleFilter lowCut (OnePoleFilter::Form::highPass), highCut;
            setUp (lowCut, highCut, k);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < signal.getNumSamples(); ++i)
                    signal.setSample (ch, i, highCut.lowPass (lowCut.highPass (signal.getSample (ch, i), ch), ch));
        });

        const double kernel = worstStepsFromExact (c, [] (juce::AudioBuffer<float>& signal, const Case& k) {
            OnePoleFilter lowCutL (OnePoleFilter::Form::highPass), lowCutR (OnePoleFilter::Form::highPass), highCutL, highCutR;
            setUp (lowCutL, highCutL, k);
            setUp (lowCutR, highCutR, k);
            // The kernel takes a separate filter for each channel and each cut, and processes both
            // channels in one call.
            OnePoleKernel::lowCutThenHighCut (lowCutL, lowCutR, highCutL, highCutR,
                                              signal.getWritePointer (0), signal.getWritePointer (1), signal.getNumSamples());
        });

        // The bound of 6 float steps leaves room above the 3.3 that was measured.
        EXPECT_LE (perSample, 6.0) << c.name;
        EXPECT_LE (kernel, 6.0) << c.name;
    }
}
