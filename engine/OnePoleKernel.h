#pragma once

#include "engine/FilterMath.h"
#include "engine/LinearGlide.h"
#include "engine/OnePoleFilter.h"
#include "engine/SimdFloat.h"

/** The coefficients of a left and a right one-pole filter taken once per block, stepping both
    channels' states with one instruction per operation (OnePoleFilter::step).
*/
struct OnePoleKernel
{
    // The left lane from one record's state entry 0, the right lane from the other's.
    static OnePoleKernel forPair (const OnePoleFilter& left, const OnePoleFilter& right) noexcept
    {
        return { stereoFloat (left.coefficient, right.coefficient), stereoFloat (left.denormalBias, right.denormalBias) };
    }

    // Both lanes from one record, on its state entries 0 (left) and 1 (right).
    static OnePoleKernel forStereo (const OnePoleFilter& filter) noexcept
    {
        return forPair (filter, filter);
    }

    StereoFloat lowPass (StereoFloat x, StereoFloat& state) const noexcept
    {
        return OnePoleFilter::step (x, state, g, twoG, bias);
    }

    StereoFloat highPass (StereoFloat x, StereoFloat& state) const noexcept { return x - lowPass (x, state); }

    // A state poisoned by a non-finite input goes back to rest.
    static void restIfNotFinite (OnePoleFilter& filter) noexcept
    {
        FilterMath::restIfNotFinite (filter.state[0]);
        FilterMath::restIfNotFinite (filter.state[1]);
    }

    // A stereo block through a low cut (high-pass) and then a high cut (low-pass), one filter
    // record per channel on its state entry 0: both channels and both filters in one pass.
    static void lowCutThenHighCut (OnePoleFilter& lowCutLeft, OnePoleFilter& lowCutRight,
                                   OnePoleFilter& highCutLeft, OnePoleFilter& highCutRight,
                                   float* left, float* right, int numSamples) noexcept;

    StereoFloat g, twoG, bias;

private:
    OnePoleKernel (StereoFloat coefficient, StereoFloat denormalBias) noexcept
        : g (coefficient), twoG (coefficient + coefficient), bias (denormalBias)
    {
    }
};

/** The stereo low cut and high cut of OnePoleKernel::lowCutThenHighCut one sample at a time, so
    that another per-sample loop can run it beside its own work, then times the first and the
    second gain of each sample (the samples counted from the step's first; resting gains stay in
    registers). The states stay in registers until finish() stores them back into the filter
    records.
*/
class LowCutThenHighCutStep
{
public:
    LowCutThenHighCutStep (OnePoleFilter& lowCutLeft, OnePoleFilter& lowCutRight,
                           OnePoleFilter& highCutLeft, OnePoleFilter& highCutRight,
                           SampleValues firstGains = SampleValues::unity(),
                           SampleValues secondGains = SampleValues::unity()) noexcept
        : lowCutL (lowCutLeft), lowCutR (lowCutRight), highCutL (highCutLeft), highCutR (highCutRight),
          lowCut (OnePoleKernel::forPair (lowCutLeft, lowCutRight)),
          highCut (OnePoleKernel::forPair (highCutLeft, highCutRight)),
          gains1 (firstGains), gains2 (secondGains),
          gliding (! (firstGains.isSteady() && secondGains.isSteady())),
          gain1 (stereoFloat (firstGains.at (0))), gain2 (stereoFloat (secondGains.at (0))),
          lowCutState (stereoFloat (lowCutLeft.state[0], lowCutRight.state[0])),
          highCutState (stereoFloat (highCutLeft.state[0], highCutRight.state[0]))
    {
    }

    StereoFloat next (StereoFloat x) noexcept
    {
        const StereoFloat filtered = highCut.lowPass (lowCut.highPass (x, lowCutState), highCutState);

        if (gliding)
        {
            gain1 = stereoFloat (gains1.at (sample));
            gain2 = stereoFloat (gains2.at (sample));
            ++sample;
        }

        return filtered * gain1 * gain2;
    }

    // A whole stereo block in place, then finish().
    void processBlock (float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const StereoFloat y = next (stereoFloat (left[i], right[i]));
            left[i] = y[0];
            right[i] = y[1];
        }

        finish();
    }

    void finish() noexcept
    {
        lowCutL.state[0] = lowCutState[0];
        lowCutR.state[0] = lowCutState[1];
        highCutL.state[0] = highCutState[0];
        highCutR.state[0] = highCutState[1];
    }

private:
    OnePoleFilter& lowCutL;
    OnePoleFilter& lowCutR;
    OnePoleFilter& highCutL;
    OnePoleFilter& highCutR;
    const OnePoleKernel lowCut, highCut;
    const SampleValues gains1, gains2;
    const bool gliding;
    StereoFloat gain1, gain2;
    int sample = 0;
    StereoFloat lowCutState, highCutState;
};

inline void OnePoleKernel::lowCutThenHighCut (OnePoleFilter& lowCutLeft, OnePoleFilter& lowCutRight,
                                              OnePoleFilter& highCutLeft, OnePoleFilter& highCutRight,
                                              float* left, float* right, int numSamples) noexcept
{
    LowCutThenHighCutStep (lowCutLeft, lowCutRight, highCutLeft, highCutRight).processBlock (left, right, numSamples);
}

/** A filter step that leaves the signal as it is, for code written for filters run beside it. */
struct NoFilterStep
{
    StereoFloat next (StereoFloat x) const noexcept { return x; }
    void finish() const noexcept {}
};
