#include "Limiter2.h"

#include "engine/AttackReleaseStep.h"
#include "engine/EngineLimits.h"

#include <algorithm>
#include <cmath>

void Limiter2::FastEnvelope::setTimeMs (float ms)
{
    timeMs = ms;
    updateCoefficient();
}

void Limiter2::FastEnvelope::setSampleRate (float rate)
{
    sampleRate = rate;
    updateCoefficient();
}

void Limiter2::FastEnvelope::updateCoefficient()
{
    coefficient = std::pow (0.01f, 1000.0f / (timeMs * sampleRate));
}

//==============================================================================
Limiter2::Limiter2()
    : gainBuffer (1, EngineLimits::maxBlockSamples),
      peakBuffer (1, EngineLimits::maxBlockSamples)
{
    gainBuffer.clear();
    peakBuffer.clear();
    setSampleRate (sampleRate);
}

void Limiter2::setSampleRate (float rate)
{
    sampleRate = rate;
    attackEnvelope.setSampleRate (rate);
    releaseEnvelope.setSampleRate (rate);

    const int newHoldLength = juce::jmax (1, (int) (juce::jmin (rate, EngineLimits::highestSampleRate) * lookAheadSeconds));

    if (newHoldLength != holdLength)
    {
        holdLength = newHoldLength;
        lookAhead.setDelay (holdLength);
        const auto queueLength = (size_t) lookAhead.getCapacity();
        windowPeaks.resize (queueLength);
        windowPositions.resize (queueLength);
        queueMask = (int) queueLength - 1;
        reset();
    }
}

void Limiter2::reset() noexcept
{
    lookAhead.clear();
    windowFront = windowBack = 0;
}

void Limiter2::growWorkBuffers (int numSamples)
{
    if (numSamples <= gainBuffer.getNumSamples())
        return;

    gainBuffer.setSize (1, numSamples);
    peakBuffer.setSize (1, numSamples);
    gainBuffer.clear();
    peakBuffer.clear();
}

void Limiter2::process (float* left, float* right, int numSamples) noexcept
{
    restoreNonFiniteState();

    const int capacity = gainBuffer.getNumSamples();

    for (int done = 0; done < numSamples; done += capacity)
        processPiece (left + done, right + done, std::min (capacity, numSamples - done));
}

void Limiter2::follow (const float* left, const float* right, int numSamples) noexcept
{
    restoreNonFiniteState();

    const int capacity = gainBuffer.getNumSamples();

    for (int done = 0; done < numSamples; done += capacity)
        followPiece (left + done, right + done, std::min (capacity, numSamples - done));
}

// The gain of each sample is computed from the incoming audio and applied to the audio that
// leaves the look-ahead, holdLength samples older.
void Limiter2::processPiece (float* left, float* right, int numSamples) noexcept
{
    runDetector (left, right, numSamples);
    divideIntoGains (numSamples);
    lookAhead.process (left, right, numSamples);

    const float* gain = gainBuffer.getReadPointer (0);
    juce::FloatVectorOperations::multiply (left, gain, numSamples);
    juce::FloatVectorOperations::multiply (right, gain, numSamples);
}

void Limiter2::followPiece (const float* left, const float* right, int numSamples) noexcept
{
    runDetector (left, right, numSamples);
    lookAhead.write (left, right, numSamples);
}

// The envelope of every sample of the piece, into gainBuffer.
void Limiter2::runDetector (const float* left, const float* right, int numSamples) noexcept
{
    const bool onlyCeiling = detectPeaks (left, right, numSamples);

    if (onlyCeiling && windowHoldsOnlyCeiling())
        followCeiling (numSamples);
    else
        followEnvelope (numSamples);
}

// The detector never looks below the ceiling; a NaN sample counts as the ceiling. True when no
// sample of the block rises above the ceiling.
bool Limiter2::detectPeaks (const float* left, const float* right, int numSamples) noexcept
{
    float* peak = peakBuffer.getWritePointer (0);
    const float floor = ceiling;
    float highest = floor;

    for (int i = 0; i < numSamples; ++i)
    {
        peak[i] = std::max (floor, std::max (std::abs (left[i]), std::abs (right[i])));
        highest = std::max (highest, peak[i]);
    }

    return highest == floor;
}

// True when the window is empty or holds the ceiling alone.
bool Limiter2::windowHoldsOnlyCeiling() const noexcept
{
    return windowFront == windowBack || windowPeaks[(size_t) windowFront] == ceiling;
}

// The held peak is the largest peak of the last holdLength + 1 samples, so a peak stays held
// until it has left the look-ahead and the envelope rises towards it for the whole look-ahead.
void Limiter2::followEnvelope (int numSamples) noexcept
{
    const float* peak = peakBuffer.getReadPointer (0);
    float* gain = gainBuffer.getWritePointer (0);
    const AttackReleaseStep follow (attackEnvelope.coefficient, releaseEnvelope.coefficient);
    const auto windowLength = (std::uint32_t) holdLength + 1;
    float* const peaks = windowPeaks.data();
    std::uint32_t* const positions = windowPositions.data();
    const int mask = queueMask;
    auto position = samplePosition;
    int front = windowFront;
    int back = windowBack;
    float held = heldPeak;
    float env = envelope;

    for (int i = 0; i < numSamples; ++i, ++position)
    {
        const float p = peak[i];

        while (back != front && peaks[(back - 1) & mask] <= p)
            back = (back - 1) & mask;

        peaks[back] = p;
        positions[back] = position;
        back = (back + 1) & mask;

        if (position - positions[front] >= windowLength)
            front = (front + 1) & mask;

        held = peaks[front];
        env = follow.next (env, held);
        gain[i] = env;
    }

    samplePosition = position;
    windowFront = front;
    windowBack = back;
    heldPeak = held;
    envelope = env;
}

// followEnvelope for a block whose peaks and window hold nothing but the ceiling: the held peak
// stays the ceiling, the window ends as the ceiling taken at the block's last sample, and once
// the envelope stops moving it keeps its value for the rest of the block.
void Limiter2::followCeiling (int numSamples) noexcept
{
    float* gain = gainBuffer.getWritePointer (0);
    const AttackReleaseStep follow (attackEnvelope.coefficient, releaseEnvelope.coefficient);
    const float held = ceiling;
    float env = envelope;
    int i = 0;

    for (; i < numSamples; ++i)
    {
        const float next = follow.next (env, held);
        gain[i] = next;

        if (next == env)
            break;

        env = next;
    }

    std::fill (gain + i, gain + numSamples, env);

    samplePosition += (std::uint32_t) numSamples;
    windowPeaks[(size_t) windowFront] = held;
    windowPositions[(size_t) windowFront] = samplePosition - 1;
    windowBack = (windowFront + 1) & queueMask;
    heldPeak = held;
    envelope = env;
}

void Limiter2::divideIntoGains (int numSamples) noexcept
{
    float* gain = gainBuffer.getWritePointer (0);
    const float target = ceiling;

    for (int i = 0; i < numSamples; ++i)
        gain[i] = target / gain[i];
}

// A non-finite input must not stay in the detector once the input is finite again.
void Limiter2::restoreNonFiniteState() noexcept
{
    if (! std::isfinite (envelope) || ! std::isfinite (heldPeak))
    {
        envelope = heldPeak = ceiling;
        windowFront = windowBack = 0;
    }
}
