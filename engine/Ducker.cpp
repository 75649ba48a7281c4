#include "Ducker.h"

#include "engine/AttackReleaseStep.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

Ducker::Ducker() = default;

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

void Ducker::process (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples) noexcept
{
    processAfter (left, right, keyLeft, keyRight, numSamples, NoFilterStep {});
}

void Ducker::process (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples,
                      LowCutThenHighCutStep filtersBefore) noexcept
{
    processAfter (left, right, keyLeft, keyRight, numSamples, filtersBefore);
}

template <typename Before>
void Ducker::processAfter (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples,
                           Before before) noexcept
{
    // A non-finite state must not outlive the block that caused it.
    if (! std::isfinite (duckerState))
        duckerState = 0.0f;

    for (int done = 0; done < numSamples; done += chunkLength)
    {
        const int n = std::min (chunkLength, numSamples - done);
        processChunk (left + done, right + done, keyLeft + done, keyRight + done, n, before);
    }

    before.finish();
}

// Level detection and gain are vector loops; only the smoothing (with the filters before the
// ducker) runs sample by sample.
template <typename Before>
void Ducker::processChunk (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples,
                           Before& before) noexcept
{
    float over[chunkLength];
    float state[chunkLength];
    measureKey (keyLeft, keyRight, over, numSamples);
    followKey (over, state, numSamples, left, right, before);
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
        const F key = maxOf (l, r) * sensitivity;
        const auto usable = (key > 0.0f) & (key <= largest);
        const F level = FastMath::select (usable, 20.0f * FastMath::log10 (FastMath::select (usable, key, F {} + 1.0f)),
                                          F {} + silentKeyDb);
        return maxOf (level - threshold, F {});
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
// it falls. The filters before the ducker step through the same samples.
template <typename Before>
void Ducker::followKey (const float* over, float* state, int numSamples, float* left, float* right, Before& before) noexcept
{
    constexpr float snapToZero = 1.0e-8f;
    const AttackReleaseStep step (duckerAttackCoefficient, duckerReleaseCoefficient);
    Float4 s = float4 (duckerState);

    for (int i = 0; i < numSamples; ++i)
    {
        s = step.next (s, float4 (over[i]));

        // Both the level over the threshold and the state are never negative, so only the upper
        // bound of the snap to zero needs a test.
        if (s[0] <= snapToZero)
            s = Float4 {};

        state[i] = s[0];

        const StereoFloat filtered = before.next (stereoFloat (left[i], right[i]));
        left[i] = filtered[0];
        right[i] = filtered[1];
    }

    duckerState = s[0];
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
