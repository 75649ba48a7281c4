/*
 * Works out, piece by piece, the processed and bypassed shares of a crossfade. The first take
 * after rest starts a fade. While shares are still on their way, both sides pass through the
 * look-ahead line; after that, bypassed is mapped straight from processed as 1 - s.
 */
#include "CrossfadeShares.h"

#include <algorithm>

namespace
{
    // The piece's values one per sample, in place.
    float* valuesPerSample (PieceValues& values, int numSamples) noexcept
    {
        const SampleValues current = values.samples();
        const float value = current.at (0);
        float* samples = values.perSample();

        // A steady piece holds only one value, so it is spread over the per-sample buffer the line
        // reads.
        if (current.isSteady())
            std::fill (samples, samples + numSamples, value);

        return samples;
    }
}

void CrossfadeShares::rest (float share) noexcept
{
    restingShare = share;
    fading = false;
}

void CrossfadeShares::take (LinearGlide& processedShare, int numSamples) noexcept
{
    const int delay = line.getDelay();

    if (! fading)
    {
        fading = true;
        samplesIntoFade = 0;
        samplesToArrive = delay;
    }

    const bool arriving = samplesToArrive > 0;
    // While the glide still moves, its newest shares are a whole delay away from coming out.
    samplesToArrive = processedShare.isMoving() ? delay : std::max (0, samplesToArrive - numSamples);
    processedShares.take (processedShare, numSamples);

    // Testing arriving keeps the block where the count reaches 0 on the delayed path, because its
    // output still holds shares from the line.
    if (arriving || samplesToArrive > 0)
        delayShares (numSamples);
    else
        bypassedShares.map (processedShares.samples(), numSamples, [] (float share) { return 1.0f - share; });
}

void CrossfadeShares::delayShares (int numSamples) noexcept
{
    float* processed = valuesPerSample (processedShares, numSamples);
    float* bypassed = bypassedShares.perSample();

    for (int i = 0; i < numSamples; ++i)
        bypassed[i] = 1.0f - processed[i];

    line.process (processed, bypassed, numSamples);

    // The first delay samples of a fade come from before it began, so they keep the resting share.
    // With delay 64 and blocks of 48, that is all 48 samples, then 16.
    const int beforeFade = std::min (numSamples, line.getDelay() - samplesIntoFade);

    if (beforeFade > 0)
    {
        std::fill (processed, processed + beforeFade, restingShare);
        std::fill (bypassed, bypassed + beforeFade, 1.0f - restingShare);
    }

    samplesIntoFade = std::min (line.getDelay(), samplesIntoFade + numSamples);
}
