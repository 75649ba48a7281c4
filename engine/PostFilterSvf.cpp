/*
 * Morphing state-variable post filter, run as two identical per-channel kernels. PostFilterSvf
 * cuts each block into glide pieces and moves the two modulation-depth glides on by each piece. If
 * neither source is live, both kernels take the unmodulated path, which moves their cutoff glide
 * by the piece. Otherwise the scaled sources are summed into one shared signal in the work buffer,
 * and both kernels follow it. setParameter writes each glide target on both kernels at once.
 */
#include "PostFilterSvf.h"

#include "engine/EngineLimits.h"
#include "engine/FilterMath.h"
#include "engine/VectorOps.h"

namespace
{
    constexpr double kernelRampSeconds = 0.0004;
    constexpr double modulationRampSeconds = 0.0005;
    constexpr float lowestCutoff = 50.0f;
    constexpr float highestCutoff = 18000.0f;
    constexpr int samplesBetweenUpdates = 16;
    constexpr double cutoffSmootherPoleHz = 1000.0;
    constexpr int workChannels = 2;

    // -1 ... 1, flat around the centre: (2 value - 1)^3.
    float cubeAmount (float value) noexcept
    {
        // 0 gives -1, 0.5 gives 0, 0.75 gives 0.125 and 1 gives 1, so small moves around the
        // centre barely change the depth.
        const float centred = 2.0f * value - 1.0f;
        return centred * centred * centred;
    }
}

SvfKernel::SvfKernel()
{
    // Cutoff offsets from 100 Hz to just under 18000 Hz, denser towards small depths.
    for (int i = 0; i < modulationTableSize; ++i)
        modulationTable[(size_t) i] = (float) (100.0 * std::pow (180.0, std::sqrt ((double) i / modulationTableSize)));

    cutoffRamp.target = 4000.0f;
    resonanceRamp.target = 1.0f;
    morphRamp.target = 0.0f;

    for (auto* ramp : { &cutoffRamp, &resonanceRamp, &morphRamp })
        ramp->setLength (LinearGlide::lengthFor (EngineLimits::defaultSampleRate, kernelRampSeconds));

    cutoffSmoother.setSampleRate (EngineLimits::defaultSampleRate, cutoffSmootherPoleHz);
}

void SvfKernel::setSampleRate (float newRate) noexcept
{
    sampleRate = newRate;

    for (auto* ramp : { &cutoffRamp, &resonanceRamp, &morphRamp })
        ramp->setLength (LinearGlide::lengthFor (newRate, kernelRampSeconds));

    // The morph ramp has just ended at its target without stepping: the mix must follow it.
    setMix (morphRamp.target);
    cutoffSmoother.setSampleRate (newRate, cutoffSmootherPoleHz);
    inverseSampleRate = 1.0f / newRate;
    // This forces processUnmodulated to rebuild g from the target even when the cutoff glide is
    // not moving.
    coefficientDirty = true;
}

void SvfKernel::processUnmodulated (float* samples, int numSamples) noexcept
{
    // Resetting non-finite states first stops a NaN or infinity in them from feeding into every
    // later sample.
    restStatesIfNotFinite();

    if (cutoffRamp.isMoving())
    {
        // A moving glide gives one cutoff for the whole piece: the value reached after numSamples
        // samples.
        g = tangent (cutoffRamp.advance (numSamples));
        coefficientDirty = false;
    }
    else if (coefficientDirty)
    {
        g = tangent (cutoffRamp.target);
        coefficientDirty = false;
    }

    stepMorphAndDamping (numSamples);

    const auto coefficients = coefficientsFor (g);
    float state1 = s1, state2 = s2;

    for (int i = 0; i < numSamples; ++i)
        samples[i] = tick (samples[i], coefficients, state1, state2);

    s1 = state1;
    s2 = state2;
}

void SvfKernel::processModulated (float* samples, const float* modulation, int numSamples) noexcept
{
    restStatesIfNotFinite();
    stepMorphAndDamping (numSamples);

    auto coefficients = coefficientsFor (g);
    float state1 = s1, state2 = s2;

    for (int i = 0; i < numSamples; ++i)
    {
        // The counter persists across calls, so updates stay 17 samples apart across piece
        // boundaries. In between, the coefficients from the last update are reused.
        if (recomputeCounter < samplesBetweenUpdates)
        {
            ++recomputeCounter;
        }
        else
        {
            // The cutoff is smoothed before the tangent is taken, so jumps in the modulation
            // signal reach g gradually.
            g = tangent (cutoffSmoother.next (modulatedCutoff (modulation[i])));
            coefficients = coefficientsFor (g);
            recomputeCounter = 0;
        }

        samples[i] = tick (samples[i], coefficients, state1, state2);
    }

    s1 = state1;
    s2 = state2;
}

SvfKernel::Coefficients SvfKernel::coefficientsFor (float gain) const noexcept
{
    // With damping R, the feedback 2R + g and the normaliser 1 / (g² + 2Rg + 1) let tick solve for
    // the high output directly from the input and both states. At R = 1 the normaliser is 1 / (g +
    // 1)².
    return { gain, 2.0f * damping + gain, 1.0f / (gain * gain + 2.0f * damping * gain + 1.0f) };
}

float SvfKernel::tangent (float hz) const noexcept
{
    const float halfPeriod = inverseSampleRate * 0.5f;
    // The argument is 2π hz × 0.5 / rate = π hz / rate, and (2 rate) × (0.5 / rate) is 1, so the
    // series value is returned unscaled. For example, 4000 Hz at 44100 Hz gives an argument of
    // about 0.285.
    return FilterMath::tangentSeries (hz * 6.283185f * halfPeriod) * (2.0f * sampleRate) * halfPeriod;
}

// The base cutoff (one glide step per update while modulated) moved by the table offset for the
// modulation value; a value that is not finite counts as 0.
float SvfKernel::modulatedCutoff (float modulationValue) noexcept
{
    const float m = std::isfinite (modulationValue) ? juce::jlimit (-1.0f, 1.0f, modulationValue) : 0.0f;
    // m = 0.5 reads index 1023 (0.5 × 2047, truncated), an offset of about 3900 Hz. A negative m
    // subtracts the same offset.
    const float offset = modulationTable[(size_t) (std::abs (m) * (float) (modulationTableSize - 1))];
    // Each update moves the base glide on by a full step, however many samples have passed.
    const float cutoff = cutoffRamp.advance (LinearGlide::stepSamples) + (m >= 0.0f ? offset : -offset);
    return juce::jlimit (lowestCutoff, highestCutoff, cutoff);
}

void SvfKernel::stepMorphAndDamping (int numSamples) noexcept
{
    if (morphRamp.isMoving())
        setMix (morphRamp.advance (numSamples));

    damping = resonanceRamp.advance (numSamples);
}

// Equal-power crossfade low -> band -> high over the morph range.
void SvfKernel::setMix (float morph) noexcept
{
    const auto limitedRoot = [] (float v) { return juce::jlimit (0.0f, 1.0f, FilterMath::fastSqrt (v)); };

    if (morph <= 0.0f)
    {
        lowGain = 1.0f; bandGain = 0.0f; highGain = 0.0f;
    }
    else if (morph < 0.5f)
    {
        // At morph 0.25, both low and band get √0.5 ≈ 0.707, and their squares sum to 1.
        lowGain = limitedRoot (1.0f - 2.0f * morph); bandGain = limitedRoot (2.0f * morph); highGain = 0.0f;
    }
    else if (morph == 0.5f)
    {
        lowGain = 0.0f; bandGain = 1.0f; highGain = 0.0f;
    }
    else if (morph < 1.0f)
    {
        // u runs from 0 to 1 over the upper half. Morph 0.75 gives u = 0.5, and band and high
        // gains of about 0.707 each.
        const float u = 2.0f * (morph - 0.5f);
        lowGain = 0.0f; bandGain = limitedRoot (1.0f - u); highGain = limitedRoot (u);
    }
    else
    {
        lowGain = 0.0f; bandGain = 0.0f; highGain = 1.0f;
    }
}

void SvfKernel::restStatesIfNotFinite() noexcept
{
    FilterMath::restIfNotFinite (s1);
    FilterMath::restIfNotFinite (s2);
    FilterMath::restIfNotFinite (cutoffSmoother.value);
}

PostFilterSvf::PostFilterSvf()
    : workBuffer (workChannels, EngineLimits::maxBlockSamples)
{
    for (auto& ramp : modulationAmountRamps)
        ramp.setLength (LinearGlide::lengthFor (EngineLimits::defaultSampleRate, modulationRampSeconds));

    workBuffer.clear();
}

void PostFilterSvf::process (float* left, float* right, juce::AudioBuffer<float>& modulation,
                             bool sourceOneOn, bool sourceTwoOn, int numSamples)
{
    LinearGlide::forEachPiece (numSamples, [&] (int offset, int length)
    {
        processPiece (left + offset, right + offset, modulation, offset, sourceOneOn, sourceTwoOn, length);
    });
}

void PostFilterSvf::setSampleRate (float newRate)
{
    // An unusable rate is ignored, and every rate-dependent value stays as it was.
    if (! FilterMath::isUsableSampleRate (newRate))
        return;

    sampleRate = newRate;
    leftKernel.setSampleRate (newRate);
    rightKernel.setSampleRate (newRate);

    for (auto& ramp : modulationAmountRamps)
        ramp.setLength (LinearGlide::lengthFor (newRate, modulationRampSeconds));
}

// Called off the audio thread when the host announces a block longer than the buffer.
void PostFilterSvf::growWorkBuffers (int numSamples)
{
    if (numSamples > workBuffer.getNumSamples())
    {
        workBuffer.setSize (workChannels, numSamples);
        workBuffer.clear();
    }
}

void PostFilterSvf::setParameter (int index, float value)
{
    // This takes a pointer to a SvfKernel glide member, so one call sets the same glide on both
    // kernels.
    const auto setBoth = [this] (LinearGlide SvfKernel::*ramp, float target)
    {
        (leftKernel.*ramp).setTarget (target);
        (rightKernel.*ramp).setTarget (target);
    };

    switch (index)
    {
        // v = 0 gives 50 Hz and v = 1 about 18000 Hz, the same span as the limits on the modulated
        // cutoff.
        case 0: setBoth (&SvfKernel::cutoffRamp, std::exp (5.886104f * value + 3.912023f)); break;
        case 1: modulationAmountRamps[0].setTarget (cubeAmount (value)); break;
        case 2: modulationAmountRamps[1].setTarget (cubeAmount (value)); break;
        // v = 0 gives damping 1, v = 0.25 gives 0.5, and v = 1 is held at 0.005, so damping never
        // reaches 0.
        case 3: setBoth (&SvfKernel::resonanceRamp, juce::jlimit (0.005f, 1.0f, 1.0f - std::sqrt (value))); break;
        case 4: setBoth (&SvfKernel::morphRamp, value); break;
        default: break;
    }
}

void PostFilterSvf::processPiece (float* left, float* right, const juce::AudioBuffer<float>& modulation,
                                  int offset, bool sourceOneOn, bool sourceTwoOn, int numSamples) noexcept
{
    // The depth glides move on every piece, whether or not their sources are used.
    const float depthOne = modulationAmountRamps[0].advance (numSamples);
    const float depthTwo = modulationAmountRamps[1].advance (numSamples);

    // A source counts only when its channel covers the block.
    const bool coversBlock = modulation.getNumSamples() >= offset + numSamples;
    // A depth of exactly 0 turns a source off, so with both depths at 0 the kernels take the
    // unmodulated path.
    const bool oneInUse = sourceOneOn && depthOne != 0.0f && coversBlock && modulation.getNumChannels() > 0;
    const bool twoInUse = sourceTwoOn && depthTwo != 0.0f && coversBlock && modulation.getNumChannels() > 1;

    if (! oneInUse && ! twoInUse)
    {
        leftKernel.processUnmodulated (left, numSamples);
        rightKernel.processUnmodulated (right, numSamples);
        return;
    }

    const float* sourceOne = oneInUse ? modulation.getReadPointer (0, offset) : nullptr;
    const float* sourceTwo = twoInUse ? modulation.getReadPointer (1, offset) : nullptr;
    // Both kernels read the same combined signal, so the left and right cutoffs follow identical
    // modulation.
    const float* signal = combineSources (sourceOne, depthOne, sourceTwo, depthTwo, numSamples);

    leftKernel.processModulated (left, signal, numSamples);
    rightKernel.processModulated (right, signal, numSamples);
}

// The sources in use, each scaled by its depth, summed and limited to -1 ... 1.
const float* PostFilterSvf::combineSources (const float* sourceOne, float depthOne,
                                            const float* sourceTwo, float depthTwo, int numSamples) noexcept
{
    float* signal = workBuffer.getWritePointer (0);

    // At least one pointer is non-null here, because processPiece returns before calling this when
    // neither source is used.
    if (sourceOne != nullptr && sourceTwo != nullptr)
    {
        float* scaledTwo = workBuffer.getWritePointer (1);
        VectorOps::scale (signal, sourceOne, depthOne, numSamples);
        VectorOps::scale (scaledTwo, sourceTwo, depthTwo, numSamples);
        VectorOps::add (signal, scaledTwo, numSamples);
    }
    else if (sourceOne != nullptr)
    {
        VectorOps::scale (signal, sourceOne, depthOne, numSamples);
    }
    else
    {
        VectorOps::scale (signal, sourceTwo, depthTwo, numSamples);
    }

    // For example, two sources at full level with depths of 1 sum to 2, which is limited to 1.
    VectorOps::clip (signal, signal, -1.0f, 1.0f, numSamples);
    return signal;
}
