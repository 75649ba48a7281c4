#include "Ducker.h"

#include "engine/EngineLimits.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

Ducker::Ducker()
    : workBuffer (2, EngineLimits::maxBlockSamples)
{
    workBuffer.clear();
}

float Ducker::coefficientFor (float ms, float sampleRate) noexcept
{
    return std::exp (-4.6051702f / (ms * sampleRate * 0.001f));
}

void Ducker::setSampleRate (float newRate) noexcept
{
    duckerSampleRate = newRate;
    duckerAttackCoefficient = coefficientFor (duckerAttackMs, duckerSampleRate);
    duckerReleaseCoefficient = coefficientFor (duckerReleaseMs, duckerSampleRate);
}

void Ducker::setAttackMs (float ms) noexcept
{
    duckerAttackMs = ms;
    duckerAttackCoefficient = coefficientFor (ms, duckerSampleRate);
}

void Ducker::setReleaseMs (float ms) noexcept
{
    duckerReleaseMs = ms;
    duckerReleaseCoefficient = coefficientFor (ms, duckerSampleRate);
}

void Ducker::growWorkBuffers (int numSamples)
{
    if (numSamples <= workBuffer.getNumSamples())
        return;

    workBuffer.setSize (2, numSamples);
    workBuffer.clear();
}

void Ducker::process (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples) noexcept
{
    // A non-finite state must not outlive the block that caused it.
    if (! std::isfinite (duckerState))
        duckerState = 0.0f;

    const int capacity = workBuffer.getNumSamples();

    for (int done = 0; done < numSamples; done += capacity)
    {
        const int n = std::min (capacity, numSamples - done);
        processPiece (left + done, right + done, keyLeft + done, keyRight + done, n);
    }
}

// Level detection and gain are whole-block loops; only the smoothing runs sample by sample.
void Ducker::processPiece (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples) noexcept
{
    float* over = workBuffer.getWritePointer (0);
    float* state = workBuffer.getWritePointer (1);
    measureKey (keyLeft, keyRight, over, numSamples);
    followKey (over, state, numSamples);
    applyGain (left, right, state, numSamples);
}

namespace
{
    template <typename F>
    F magnitude (F x) noexcept { return FastMath::floatOf (FastMath::bitsOf (x) & 0x7fffffff); }

    // The key's level in dB above the threshold, 0 below it. A silent or non-finite key counts
    // as -999 dB.
    template <typename F>
    F levelOverThreshold (F keyLeft, F keyRight, float sensitivity, float threshold) noexcept
    {
        constexpr float silentKeyDb = -999.0f;
        constexpr float largest = std::numeric_limits<float>::max();
        const F l = magnitude (keyLeft);
        const F r = magnitude (keyRight);
        const F key = FastMath::select (l > r, l, r) * sensitivity;
        const auto usable = (key > 0.0f) & (key <= largest);
        const F level = FastMath::select (usable, 20.0f * FastMath::log10 (FastMath::select (usable, key, F {} + 1.0f)),
                                          F {} + silentKeyDb);
        const F above = level - threshold;
        return FastMath::select (above > 0.0f, above, F {});
    }
}

void Ducker::measureKey (const float* keyLeft, const float* keyRight, float* over, int numSamples) const noexcept
{
    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
        storeFloat4 (over + i, levelOverThreshold (loadFloat4 (keyLeft + i), loadFloat4 (keyRight + i),
                                                   duckerSensitivity, duckerThresholdDb));

    for (; i < numSamples; ++i)
        over[i] = levelOverThreshold (keyLeft[i], keyRight[i], duckerSensitivity, duckerThresholdDb);
}

// The one-pole follower of the level over the threshold: attack while it rises, release while
// it falls.
void Ducker::followKey (const float* over, float* state, int numSamples) noexcept
{
    constexpr float snapToZero = 1.0e-8f;
    const float attack = duckerAttackCoefficient;
    const float release = duckerReleaseCoefficient;
    float s = duckerState;

    for (int i = 0; i < numSamples; ++i)
    {
        // Both the level over the threshold and the state are never negative, so only the upper
        // bound of the snap to zero needs a test.
        const float o = over[i];
        const float c = o > s ? attack : release;
        s = o + (s - o) * c;
        s = s <= snapToZero ? 0.0f : s;
        state[i] = s;
    }

    duckerState = s;
}

// gain = 10^((ratio - 1) state / 20)
void Ducker::applyGain (float* left, float* right, const float* state, int numSamples) const noexcept
{
    const float slope = duckerRatio - 1.0f;
    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        const Float4 gain = FastMath::exp10 (slope * loadFloat4 (state + i) / 20.0f);
        storeFloat4 (left + i, loadFloat4 (left + i) * gain);
        storeFloat4 (right + i, loadFloat4 (right + i) * gain);
    }

    for (; i < numSamples; ++i)
    {
        const float gain = FastMath::exp10 (slope * state[i] / 20.0f);
        left[i] *= gain;
        right[i] *= gain;
    }
}
