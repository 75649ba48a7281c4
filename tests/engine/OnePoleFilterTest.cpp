#include "EngineTestSupport.h"
#include "engine/OnePoleFilter.h"
#include "engine/OnePoleKernel.h"

#include <gtest/gtest.h>

#include <cmath>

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
            EXPECT_LT (filter.coefficient, 1.0f);
        }
}

TEST (OnePoleFilter, BothFormsStartAtTheirCutoffs)
{
    EXPECT_NEAR (OnePoleFilter (OnePoleFilter::Form::lowPass).coefficient, 0.70991844, 2.0e-6);
    EXPECT_NEAR (OnePoleFilter (OnePoleFilter::Form::highPass).coefficient, 1.4227320e-03, 3.0e-9);
}

TEST (OnePoleFilter, ZeroCutoffHoldsTheLowPassAndPassesTheHighPass)
{
    OnePoleFilter filter;
    filter.setCutoff (0.0f);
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
    filter.clearState();
    EXPECT_FLOAT_EQ (filter.lowPass (0.5f, 0), 0.5f * filter.coefficient);
    EXPECT_FLOAT_EQ (filter.lowPass (0.5f, 1), 0.5f * filter.coefficient);
}

TEST (OnePoleFilter, SetSampleRateWithTheSameRateStillClearsAndRecomputes)
{
    OnePoleFilter filter;
    filter.setCutoff (1000.0f);
    filter.lowPass (1.0f, 0);
    filter.lowPass (1.0f, 1);
    filter.coefficient = 0.5f;

    filter.setSampleRate (44100.0f);

    EXPECT_EQ (filter.state[0], 0.0f);
    EXPECT_EQ (filter.state[1], 0.0f);
    EXPECT_NEAR (filter.coefficient, 0.066605769, 2.0e-7);
}

// The block kernel rearranges the per-sample maths; its results stay within float rounding.
TEST (OnePoleKernel, MatchesThePerSampleFilterWithinRounding)
{
    struct Case { const char* name; float lowCut; float highCut; float rate; };
    const Case cases[] = {
        { "defaults", 20.0f, 18000.0f, 44100.0f },
        { "narrow band", 3000.0f, 300.0f, 48000.0f },
        { "high rate", 20.0f, 18000.0f, 192000.0f },
    };

    for (const auto& c : cases)
    {
        OnePoleFilter lowCutL (OnePoleFilter::Form::highPass), lowCutR (OnePoleFilter::Form::highPass);
        OnePoleFilter highCutL, highCutR;
        OnePoleFilter referenceLowCut (OnePoleFilter::Form::highPass), referenceHighCut;

        for (auto* f : { &lowCutL, &lowCutR, &referenceLowCut })
        {
            f->setSampleRate (c.rate);
            f->setCutoff (c.lowCut);
        }
        for (auto* f : { &highCutL, &highCutR, &referenceHighCut })
        {
            f->setSampleRate (c.rate);
            f->setCutoff (c.highCut);
        }

        auto signal = EngineTest::sineBurst (4096, 440.0, c.rate, 0.8f, 0, 4096);
        std::vector<float> expectedLeft, expectedRight;
        for (int i = 0; i < 4096; ++i)
        {
            expectedLeft.push_back (referenceHighCut.lowPass (referenceLowCut.highPass (signal.getSample (0, i), 0), 0));
            expectedRight.push_back (referenceHighCut.lowPass (referenceLowCut.highPass (signal.getSample (1, i), 1), 1));
        }

        OnePoleKernel::lowCutThenHighCut (lowCutL, lowCutR, highCutL, highCutR,
                                          signal.getWritePointer (0), signal.getWritePointer (1), 4096);

        for (int i = 0; i < 4096; ++i)
        {
            ASSERT_NEAR (signal.getSample (0, i), expectedLeft[(size_t) i], 2.0e-5f) << c.name << " sample " << i;
            ASSERT_NEAR (signal.getSample (1, i), expectedRight[(size_t) i], 2.0e-5f) << c.name << " sample " << i;
        }
    }
}
