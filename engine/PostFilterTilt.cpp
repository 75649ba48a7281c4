/*
 * Tilt equaliser. Each piece is halved, then split by a one-pole low-pass per channel, and rebuilt
 * as the input plus weighted low and high parts. The crossover and tilt glides move once per
 * piece, with coefficients or gains recomputed only while a glide moves. Both channels share the
 * same coefficients and gains.
 */
#include "PostFilterTilt.h"

#include "engine/EngineLimits.h"
#include "engine/FilterMath.h"
#include "engine/VectorOps.h"

namespace
{
    constexpr double tiltRampSeconds = 0.0004;
}

PostFilterTilt::PostFilterTilt()
{
    crossoverRamp.target = 3500.0f;
    tiltRamp.target = 0.5f;
    crossoverRamp.setLength (LinearGlide::lengthFor (EngineLimits::defaultSampleRate, tiltRampSeconds));
    tiltRamp.setLength (LinearGlide::lengthFor (EngineLimits::defaultSampleRate, tiltRampSeconds));
    // The gains keep their defaults of 1, which match the 0.5 tilt target.
    updateCrossover (crossoverRamp.target);
}

void PostFilterTilt::process (float* left, float* right, juce::AudioBuffer<float>&, bool, bool, int numSamples)
{
    LinearGlide::forEachPiece (numSamples, [&] (int offset, int length) { processPiece (left + offset, right + offset, length); });
}

// The glides move on by the piece and keep one value over it.
void PostFilterTilt::processPiece (float* left, float* right, int numSamples) noexcept
{
    // At flat tilt both weights are 1, so the output is x + low + (x - low) = 2x. Halving first
    // brings that back to the input level.
    VectorOps::scale (left, 0.5f, numSamples);
    VectorOps::scale (right, 0.5f, numSamples);

    if (crossoverRamp.isMoving())
        updateCrossover (crossoverRamp.advance (numSamples));

    if (tiltRamp.isMoving())
        updateGains (tiltRamp.advance (numSamples));

    processChannel (left, numSamples, lowState[0]);
    processChannel (right, numSamples, lowState[1]);
}

void PostFilterTilt::setSampleRate (float newRate)
{
    if (! FilterMath::isUsableSampleRate (newRate))
        return;

    sampleRate = newRate;
    bilinearConstant = 3.0f * newRate;
    crossoverRamp.setLength (LinearGlide::lengthFor (newRate, tiltRampSeconds));
    tiltRamp.setLength (LinearGlide::lengthFor (newRate, tiltRampSeconds));

    // Both ramps have just ended at their targets without stepping: follow them here.
    updateCrossover (crossoverRamp.target);
    updateGains (tiltRamp.target);
}

void PostFilterTilt::setParameter (int index, float value)
{
    if (index == 0)
        tiltRamp.setTarget (value);
    else if (index == 1)
        crossoverRamp.setTarget (std::exp (4.787492f * value + 4.6051702f));
}

void PostFilterTilt::updateCrossover (float hz) noexcept
{
    const float omega = 6.2831855f * hz;
    const float norm = 1.0f / (omega + bilinearConstant);
    inputCoefficient = 2.0f * omega * norm;
    // The two coefficients sum to 1, which gives unity gain at 0 Hz. At 3500 Hz and 44100 Hz they
    // are about 0.285 and 0.715.
    feedbackCoefficient = (bilinearConstant - omega) * norm;
}

void PostFilterTilt::updateGains (float position) noexcept
{
    // Position 1 gives a tilt of +6, weighting the highs by 2 and the lows by 0.5. Position 0.75
    // gives +3, with the highs at about 1.41 and the lows at about 0.71.
    const float tilt = 12.0f * (position - 0.5f);

    if (tilt > 0.0f)
    {
        lowGain = std::exp (-cutFactor * tilt / gainScale);
        highGain = std::exp (tilt / gainScale);
    }
    else
    {
        lowGain = std::exp (-tilt / gainScale);
        highGain = std::exp (cutFactor * tilt / gainScale);
    }
}

void PostFilterTilt::processChannel (float* samples, int numSamples, float& state) const noexcept
{
    // A non-finite state is reset before it is copied, so it cannot spread through the block.
    FilterMath::restIfNotFinite (state);
    float low = state;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        low = feedbackCoefficient * low + inputCoefficient * x + stateBias;
        samples[i] = x + lowGain * low + highGain * (x - low);
    }

    state = low;
}
