#include "LofiUnit.h"

#include "engine/FastMath.h"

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

// The compander, the hold, the quantiser and the expansion, one sample at a time with both
// channels side by side in one register: every step but the envelope's then runs beside the
// envelope's chain (a division and a filter step) instead of after it.
void LofiUnit::process (float* left, float* right, int numSamples) noexcept
{
    restoreNonFiniteState();

    const Float4 g = pair (envelopeFilterLeft.coefficient, envelopeFilterRight.coefficient);
    const Float4 bias = pair (envelopeFilterLeft.denormalBias, envelopeFilterRight.denormalBias);
    const Float4 increment = pair (reducerLeft.increment, reducerRight.increment);
    const Float4 levels = pair (quantiserLeft.levels, quantiserRight.levels, 1.0f);
    const Float4 inverseLevels = pair (quantiserLeft.inverseLevels, quantiserRight.inverseLevels, 1.0f);
    Float4 state = pair (envelopeFilterLeft.state[0], envelopeFilterRight.state[0]);
    Float4 envelope = pair (envelopeLeft, envelopeRight, 1.0f);
    Float4 phase = pair (reducerLeft.phase, reducerRight.phase);
    Float4 held = pair (reducerLeft.heldSample, reducerRight.heldSample);
    Float4 heldEnvelope = pair (reducerLeft.heldCompanion, reducerRight.heldCompanion, 1.0f);

    for (int i = 0; i < numSamples; ++i)
    {
        // |x| = |input| / envelope feeds the envelope's chain; x itself is the same quotient
        // with the input's sign, exactly as input / envelope.
        const Float4 input = pair (left[i], right[i]);
        const Float4 size = magnitude (input) / envelope;
        const Float4 normalised = withSignOf (size, input);
        holdStep (phase, increment, held, heldEnvelope, normalised, envelope);
        envelope = followMagnitude (size, state, g, bias);
        const Float4 output = quantise (held, levels, inverseLevels) * heldEnvelope;
        left[i] = output[0];
        right[i] = output[1];
    }

    envelopeFilterLeft.state[0] = state[0];
    envelopeFilterRight.state[0] = state[1];
    envelopeLeft = envelope[0];
    envelopeRight = envelope[1];
    reducerLeft.phase = phase[0];
    reducerRight.phase = phase[1];
    reducerLeft.heldSample = held[0];
    reducerRight.heldSample = held[1];
    reducerLeft.heldCompanion = heldEnvelope[0];
    reducerRight.heldCompanion = heldEnvelope[1];
}

// The envelope filter's low-pass step on |x| (the one-pole's own arithmetic), never below the
// floor: the envelope for the next sample.
Float4 LofiUnit::followMagnitude (Float4 size, Float4& state, Float4 g, Float4 bias) noexcept
{
    const Float4 v = (size - state) * g;
    const Float4 y = state + v;
    state = v + y + bias;
    return maxOf (y, float4 (envelopeFloor));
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
