#include "LofiUnit.h"

#include "engine/EngineLimits.h"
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
        F bounded = select (x > -wholeAbove, x, F {} - wholeAbove);
        bounded = select (bounded < wholeAbove, bounded, F {} + wholeAbove);
        const F whole = FastMath::toFloat (FastMath::truncate (bounded));
        const F fraction = bounded - whole;
        const F rounded = whole + select (fraction >= 0.5f, F {} + 1.0f, F {}) - select (fraction <= -0.5f, F {} + 1.0f, F {});
        const F magnitude = FastMath::floatOf (FastMath::bitsOf (x) & 0x7fffffff);
        return select (magnitude < wholeAbove, rounded, x);
    }

    template <typename F>
    F quantise (F x, float levels, float inverseLevels) noexcept
    {
        return roundHalfAwayFromZero ((x + 1.0f) * levels) * inverseLevels - 1.0f;
    }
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
    float ph = phase;
    float held = heldSample;
    float heldOther = heldCompanion;
    const float step = increment;

    for (int i = 0; i < numSamples; ++i)
    {
        ph += step;

        if (ph >= 1.0f)
        {
            do
                ph -= 1.0f;
            while (ph >= 1.0f);

            held = samples[i];
            heldOther = companions[i];
        }

        samples[i] = held;
        companions[i] = heldOther;
    }

    phase = ph;
    heldSample = held;
    heldCompanion = heldOther;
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
    : normalisedBuffer (2, EngineLimits::maxBlockSamples),
      envelopeBuffer (2, EngineLimits::maxBlockSamples)
{
    normalisedBuffer.clear();
    envelopeBuffer.clear();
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

void LofiUnit::growWorkBuffers (int numSamples)
{
    if (numSamples <= normalisedBuffer.getNumSamples())
        return;

    normalisedBuffer.setSize (2, numSamples);
    envelopeBuffer.setSize (2, numSamples);
    normalisedBuffer.clear();
    envelopeBuffer.clear();
}

void LofiUnit::process (float* left, float* right, int numSamples) noexcept
{
    restoreNonFiniteState();

    const int capacity = normalisedBuffer.getNumSamples();

    for (int done = 0; done < numSamples; done += capacity)
        processPiece (left + done, right + done, std::min (capacity, numSamples - done));
}

void LofiUnit::processPiece (float* left, float* right, int numSamples) noexcept
{
    compand (left, right, numSamples);
    reducerLeft.processBlock (normalisedBuffer.getWritePointer (0), envelopeBuffer.getWritePointer (0), numSamples);
    reducerRight.processBlock (normalisedBuffer.getWritePointer (1), envelopeBuffer.getWritePointer (1), numSamples);
    quantiserLeft.quantiseBlock (normalisedBuffer.getWritePointer (0), numSamples);
    quantiserRight.quantiseBlock (normalisedBuffer.getWritePointer (1), numSamples);
    expand (left, right, numSamples);
}

// Divides each sample by the envelope reached before it, then lets the envelope follow the
// magnitude of the divided signal. The envelope used for the division is kept for the expansion.
void LofiUnit::compand (const float* left, const float* right, int numSamples) noexcept
{
    float* normalL = normalisedBuffer.getWritePointer (0);
    float* normalR = normalisedBuffer.getWritePointer (1);
    float* envL = envelopeBuffer.getWritePointer (0);
    float* envR = envelopeBuffer.getWritePointer (1);
    auto filterL = envelopeFilterLeft;
    auto filterR = envelopeFilterRight;
    float eL = envelopeLeft;
    float eR = envelopeRight;

    for (int i = 0; i < numSamples; ++i)
    {
        const float xL = left[i] / eL;
        const float xR = right[i] / eR;
        normalL[i] = xL;
        normalR[i] = xR;
        envL[i] = eL;
        envR[i] = eR;
        eL = std::max (envelopeFloor, filterL.lowPass (std::abs (xL), 0));
        eR = std::max (envelopeFloor, filterR.lowPass (std::abs (xR), 0));
    }

    envelopeFilterLeft = filterL;
    envelopeFilterRight = filterR;
    envelopeLeft = eL;
    envelopeRight = eR;
}

void LofiUnit::expand (float* left, float* right, int numSamples) noexcept
{
    juce::FloatVectorOperations::multiply (left, normalisedBuffer.getReadPointer (0), envelopeBuffer.getReadPointer (0), numSamples);
    juce::FloatVectorOperations::multiply (right, normalisedBuffer.getReadPointer (1), envelopeBuffer.getReadPointer (1), numSamples);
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
