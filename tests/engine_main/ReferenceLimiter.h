#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

// The look-ahead limiter written out sample by sample, in float, from its description: the
// look-ahead is 5 ms at the rate, (int) (rate x 0.0050000004) samples; the held peak is the largest
// max (|L|, |R|), never below the ceiling, of the last look-ahead + 1 samples; the envelope starts
// at 1 and moves towards the held peak, e = h + (e - h) c, with the attack coefficient while below
// it and the release coefficient otherwise, each 0.01^(1000 / (ms x rate)); the output is the
// input of one look-ahead earlier times ceiling / e.
struct ReferenceLimiter
{
    // The engine's limiter: ceiling -0.29 dB, attack 5 ms, release 200 ms.
    static constexpr float engineCeiling = 0.96716f;
    static constexpr float engineAttackMs = 5.0f;
    static constexpr float engineReleaseMs = 200.0f;

    static int lookAheadFor (double rate) { return (int) ((float) rate * 0.0050000004f); }
    static float coefficientFor (float ms, double rate) { return std::pow (0.01f, 1000.0f / (ms * (float) rate)); }

    ReferenceLimiter (double rate, float ceilingGain = engineCeiling,
                      float attackMs = engineAttackMs, float releaseMs = engineReleaseMs)
        : ceiling (ceilingGain),
          window ((size_t) lookAheadFor (rate) + 1, 0.0f),
          delayed ((size_t) lookAheadFor (rate), { 0.0f, 0.0f }),
          attackCoefficient (coefficientFor (attackMs, rate)),
          releaseCoefficient (coefficientFor (releaseMs, rate))
    {
    }

    std::array<float, 2> next (float left, float right)
    {
        window.push_back (std::max (ceiling, std::max (std::abs (left), std::abs (right))));
        window.pop_front();
        const float held = *std::max_element (window.begin(), window.end());
        const float c = held > envelope ? attackCoefficient : releaseCoefficient;
        envelope = held + (envelope - held) * c;
        const float gain = ceiling / envelope;

        delayed.push_back ({ left, right });
        const auto out = delayed.front();
        delayed.pop_front();
        return { out[0] * gain, out[1] * gain };
    }

    float ceiling;
    // Starts with zeros, below every peak taken.
    std::deque<float> window;
    std::deque<std::array<float, 2>> delayed;
    float attackCoefficient, releaseCoefficient;
    float envelope = 1.0f;
};
