#include "LofiUnit.h"

#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Rounds halves away from zero. Floats of magnitude 2^23 and above (and NaN, infinity) are
    // already whole and pass as they are; the rest is truncated through an int, so four samples
    // round at once without a rounding instruction.
    template <typename F>
    F roundHalfAwayFromZero (F x) noexcept
    {
        using FastMath::select;
        constexpr float wholeAbove = 8388608.0f;
        const F bounded = minOf (maxOf (x, F {} - wholeAbove), F {} + wholeAbove);
        const F whole = FastMath::toFloat (FastMath::truncate (bounded));
        const F fraction = bounded - whole;
        const F rounded = whole + select (fraction >= 0.5f, F {} + 1.0f, F {}) - select (fraction <= -0.5f, F {} + 1.0f, F {});
        const F magnitude = FastMath::floatOf (FastMath::bitsOf (x) & 0x7fffffff);
        return select (magnitude < wholeAbove, rounded, x);
    }

    template <typename F, typename Levels>
    F quantise (F x, Levels levels, Levels inverseLevels) noexcept
    {
        return roundHalfAwayFromZero ((x + 1.0f) * levels) * inverseLevels - 1.0f;
    }

    // One step of sample and hold: the phase advances, and once it reaches 1 the sample is taken
    // (with its companion) and the phase drops back by its whole part (below 1 the whole part is
    // 0); otherwise the last ones are held.
    template <typename F>
    void holdStep (F& phase, F increment, F& held, F& heldCompanion, F sample, F companion) noexcept
    {
        using FastMath::select;
        phase = phase + increment;
        const auto taken = phase >= 1.0f;
        phase = phase - FastMath::toFloat (FastMath::truncate (phase));
        held = select (taken, sample, held);
        heldCompanion = select (taken, companion, heldCompanion);
    }

    // A left and a right value in the first two lanes, the other two lanes set to rest.
    inline Float4 pair (float left, float right, float rest = 0.0f) noexcept { return Float4 { left, right, rest, rest }; }
}

//==============================================================================
void VekSampleRateReducer::setSampleRate (float newRate) noexcept
{
    sampleRate = newRate;
    increment = 1.0f - 0.99f * amount;
}

void VekSampleRateReducer::setAmount (float p) noexcept
{
    amount = p;
    increment = 1.0f - 0.99f * amount;
}

void VekSampleRateReducer::processBlock (float* samples, float* companions, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        holdStep (phase, increment, heldSample, heldCompanion, samples[i], companions[i]);
        samples[i] = heldSample;
        companions[i] = heldCompanion;
    }
}

//==============================================================================
void LofiQuantiser::setBits (int bits) noexcept
{
    levels = (float) ((1 << bits) - 1);
    inverseLevels = 1.0f / levels;
}

void LofiQuantiser::quantiseBlock (float* samples, int numSamples) const noexcept
{
    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
        storeFloat4 (samples + i, quantise (loadFloat4 (samples + i), levels, inverseLevels));

    for (; i < numSamples; ++i)
        samples[i] = quantise (samples[i], levels, inverseLevels);
}

//==============================================================================
LofiUnit::LofiUnit()
{
    envelopeFilterLeft.setCutoff (envelopeCutoff);
    envelopeFilterRight.setCutoff (envelopeCutoff);
}

void LofiUnit::setSampleRate (float newRate) noexcept
{
    sampleRate = newRate;

    for (auto* reducer : { &reducerLeft, &reducerRight })
        reducer->setSampleRate (newRate);

    for (auto* filter : { &envelopeFilterLeft, &envelopeFilterRight })
    {
        filter->setSampleRate (newRate);
        filter->setCutoff (envelopeCutoff);
    }
}

void LofiUnit::setBitDepth (int bits) noexcept
{
    quantiserLeft.setBits (bits);
    quantiserRight.setBits (bits);
}

void LofiUnit::setHoldAmount (float p) noexcept
{
    reducerLeft.setAmount (p);
    reducerRight.setAmount (p);
}

void LofiUnit::process (float* left, float* right, int numSamples) noexcept
{
    processAfter (left, right, numSamples, NoFilterStep {});
}

void LofiUnit::process (float* left, float* right, int numSamples, LowCutThenHighCutStep filtersBefore) noexcept
{
    processAfter (left, right, numSamples, filtersBefore);
}

// In chunks: the compander and the hold sample by sample, then the quantiser and the expansion
// over the whole chunk, so that the per-sample loop carries little beside the envelope's chain.
template <typename FiltersBefore>
void LofiUnit::processAfter (float* left, float* right, int numSamples, FiltersBefore before) noexcept
{
    restoreNonFiniteState();
    Lanes lanes = loadLanes();
    HeldChunk chunk;

    for (int done = 0; done < numSamples; done += chunkLength)
    {
        const int n = std::min (chunkLength, numSamples - done);
        compandAndHold (left + done, right + done, n, before, lanes, chunk);
        quantiseAndExpand (chunk, left + done, right + done, n);
    }

    storeLanes (lanes);
    before.finish();
}

// Both channels side by side in one register: |x| = |input| / envelope feeds the envelope's
// chain (a division and a filter step); x itself is the same quotient with the input's sign,
// exactly as input / envelope. x is held with the envelope it was divided by.
template <typename FiltersBefore>
void LofiUnit::compandAndHold (const float* left, const float* right, int numSamples, FiltersBefore& before,
                               Lanes& lanes, HeldChunk& chunk) const noexcept
{
    const Float4 g = pair (envelopeFilterLeft.coefficient, envelopeFilterRight.coefficient);
    const Float4 twoG = g + g;
    const Float4 bias = pair (envelopeFilterLeft.denormalBias, envelopeFilterRight.denormalBias);
    const Float4 increment = pair (reducerLeft.increment, reducerRight.increment);

    for (int i = 0; i < numSamples; ++i)
    {
        const StereoFloat filtered = before.next (stereoFloat (left[i], right[i]));
        const Float4 input = pair (filtered[0], filtered[1]);
        const Float4 size = magnitude (input) / lanes.envelope;
        const Float4 normalised = withSignOf (size, input);
        holdStep (lanes.phase, increment, lanes.held, lanes.heldEnvelope, normalised, lanes.envelope);
        lanes.envelope = followMagnitude (size, lanes.state, g, twoG, bias);
        storeStereo (chunk.samples + 2 * i, StereoFloat { lanes.held[0], lanes.held[1] });
        storeStereo (chunk.envelopes + 2 * i, StereoFloat { lanes.heldEnvelope[0], lanes.heldEnvelope[1] });
    }
}

// The held samples onto the grid and back up by their envelopes, two stereo samples at a time.
void LofiUnit::quantiseAndExpand (const HeldChunk& chunk, float* left, float* right, int numSamples) const noexcept
{
    const Float4 levels { quantiserLeft.levels, quantiserRight.levels, quantiserLeft.levels, quantiserRight.levels };
    const Float4 inverseLevels { quantiserLeft.inverseLevels, quantiserRight.inverseLevels,
                                 quantiserLeft.inverseLevels, quantiserRight.inverseLevels };
    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        const float* samples = chunk.samples + 2 * i;
        const float* envelopes = chunk.envelopes + 2 * i;
        const Float4 first = quantise (loadFloat4 (samples), levels, inverseLevels) * loadFloat4 (envelopes);
        const Float4 second = quantise (loadFloat4 (samples + 4), levels, inverseLevels) * loadFloat4 (envelopes + 4);
        storeFloat4 (left + i, leftsOfPairs (first, second));
        storeFloat4 (right + i, rightsOfPairs (first, second));
    }

    for (; i < numSamples; ++i)
    {
        left[i] = quantise (chunk.samples[2 * i], quantiserLeft.levels, quantiserLeft.inverseLevels) * chunk.envelopes[2 * i];
        right[i] = quantise (chunk.samples[2 * i + 1], quantiserRight.levels, quantiserRight.inverseLevels) * chunk.envelopes[2 * i + 1];
    }
}

LofiUnit::Lanes LofiUnit::loadLanes() const noexcept
{
    return { pair (envelopeFilterLeft.state[0], envelopeFilterRight.state[0]),
             pair (envelopeLeft, envelopeRight, 1.0f),
             pair (reducerLeft.phase, reducerRight.phase),
             pair (reducerLeft.heldSample, reducerRight.heldSample),
             pair (reducerLeft.heldCompanion, reducerRight.heldCompanion, 1.0f) };
}

void LofiUnit::storeLanes (const Lanes& lanes) noexcept
{
    envelopeFilterLeft.state[0] = lanes.state[0];
    envelopeFilterRight.state[0] = lanes.state[1];
    envelopeLeft = lanes.envelope[0];
    envelopeRight = lanes.envelope[1];
    reducerLeft.phase = lanes.phase[0];
    reducerRight.phase = lanes.phase[1];
    reducerLeft.heldSample = lanes.held[0];
    reducerRight.heldSample = lanes.held[1];
    reducerLeft.heldCompanion = lanes.heldEnvelope[0];
    reducerRight.heldCompanion = lanes.heldEnvelope[1];
}

// The envelope filter's low-pass step on |x|, never below the floor: the envelope for the next
// sample.
Float4 LofiUnit::followMagnitude (Float4 size, Float4& state, Float4 g, Float4 twoG, Float4 bias) noexcept
{
    return maxOf (OnePoleFilter::step (size, state, g, twoG, bias), float4 (envelopeFloor));
}

// A non-finite input must not stay in the recursive state once the input is finite again.
void LofiUnit::restoreNonFiniteState() noexcept
{
    for (auto* filter : { &envelopeFilterLeft, &envelopeFilterRight })
        if (! std::isfinite (filter->state[0]))
            filter->clearState();

    for (auto* envelope : { &envelopeLeft, &envelopeRight })
        if (! std::isfinite (*envelope))
            *envelope = 1.0f;

    for (auto* reducer : { &reducerLeft, &reducerRight })
    {
        if (! std::isfinite (reducer->heldSample) || ! std::isfinite (reducer->heldCompanion))
        {
            reducer->heldSample = 0.0f;
            reducer->heldCompanion = 1.0f;
        }

        if (! std::isfinite (reducer->phase))
            reducer->phase = 1.0f;
    }
}
