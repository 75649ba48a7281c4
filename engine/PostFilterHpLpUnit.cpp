/*
 * Stereo post filter with two one-pole stages per channel, high-pass then low-pass, whose cutoffs
 * glide towards the values set by setParameter. process cuts each block into pieces that never
 * cross a glide step of either ramp. For each piece, startPiece resets any non-finite filter state
 * and moves both cutoffs on, and then filterStep runs the four filters over that piece.
 */
#include "PostFilterHpLpUnit.h"

#include "engine/EngineCurves.h"
#include "engine/OnePoleKernel.h"

#include <cmath>

PostFilterHpLpUnit::PostFilterHpLpUnit()
{
    // Both cutoffs glide up from 0 over the first samples the unit processes.
    lowCutRamp.setLength (LinearGlide::lengthFor (sampleRate, cutoffRampSeconds));
    highCutRamp.setLength (LinearGlide::lengthFor (sampleRate, cutoffRampSeconds));
    lowCutRamp.setTarget (OnePoleFilter::highPassStartCutoff);
    highCutRamp.setTarget (OnePoleFilter::lowPassStartCutoff);
}

// If the level curve runs from 0 to 1 over v, the low cut spans 20 to 3800 Hz and the high cut
// below spans 300 to 17000 Hz.
float PostFilterHpLpUnit::lowCutFrequency (float v) noexcept { return 20.0f + 3780.0f * EngineCurves::levelCurve (v); }

float PostFilterHpLpUnit::highCutFrequency (float v) noexcept { return 300.0f + 16700.0f * EngineCurves::levelCurve (v); }

void PostFilterHpLpUnit::process (float* left, float* right, juce::AudioBuffer<float>&, bool, bool, int numSamples)
{
    for (int offset = 0, length = 0; offset < numSamples; offset += length)
    {
        // Suppose 300 samples are left in the current step and 1000 in the block. The first piece
        // is then 300 samples, so both cutoffs hold one value across it.
        length = juce::jmin (numSamples - offset, samplesToStepEnd());
        // The cutoffs move before filtering, so each piece is filtered at the value its step ends
        // on.
        startPiece (length);
        filterStep().processBlock (left + offset, right + offset, length);
    }
}

int PostFilterHpLpUnit::samplesToStepEnd() const noexcept
{
    // The shorter of the two is used, so a piece stays inside one step of both glides.
    return juce::jmin (lowCutRamp.samplesToStepEnd(), highCutRamp.samplesToStepEnd());
}

void PostFilterHpLpUnit::startPiece (int numSamples) noexcept
{
    // This runs before the cutoffs move, so a NaN or infinity left by the last piece does not
    // carry into this one.
    restStatesIfNotFinite();
    advanceCutoffs (numSamples);
}

LowCutThenHighCutStep PostFilterHpLpUnit::filterStep() noexcept
{
    return { lowCutLeft, lowCutRight, highCutLeft, highCutRight };
}

void PostFilterHpLpUnit::setSampleRate (float newRate)
{
    sampleRate = newRate;

    // A cutoff ramp still moving ends at its target, and the filters take that target, so a
    // cutoff set before the rate was known is not lost.
    lowCutRamp.setLength (LinearGlide::lengthFor (newRate, cutoffRampSeconds));
    highCutRamp.setLength (LinearGlide::lengthFor (newRate, cutoffRampSeconds));

    // Both channels of a stage take the same target and rate, so left and right stay matched.
    for (auto* filter : { &lowCutLeft, &lowCutRight })
    {
        filter->cutoff = lowCutRamp.target;
        filter->setSampleRate (newRate);
    }

    for (auto* filter : { &highCutLeft, &highCutRight })
    {
        filter->cutoff = highCutRamp.target;
        filter->setSampleRate (newRate);
    }
}

void PostFilterHpLpUnit::setParameter (int index, float value)
{
    if (index == lowCutSetting)
        EngineCurves::setFiniteTarget (lowCutRamp, lowCutFrequency (value));
    else if (index == highCutSetting)
        EngineCurves::setFiniteTarget (highCutRamp, highCutFrequency (value));
}

void PostFilterHpLpUnit::advanceCutoffs (int numSamples) noexcept
{
    // A glide that has arrived is skipped, and the filter cutoffs are left untouched.
    if (lowCutRamp.isMoving())
    {
        const float cutoff = lowCutRamp.advanceWithinStep (numSamples);
        lowCutLeft.setCutoff (cutoff);
        lowCutRight.setCutoff (cutoff);
    }

    if (highCutRamp.isMoving())
    {
        const float cutoff = highCutRamp.advanceWithinStep (numSamples);
        highCutLeft.setCutoff (cutoff);
        highCutRight.setCutoff (cutoff);
    }
}

void PostFilterHpLpUnit::restStatesIfNotFinite() noexcept
{
    for (auto* filter : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        OnePoleKernel::restIfNotFinite (*filter);
}
