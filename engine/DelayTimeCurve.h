#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** The delay time of the three time ranges, as the delay unit plays it and the editor shows it.

    For a setting v (0 to 1): 0.03 x 10^v seconds (short, 30 to 300 ms), 10^(v - 1) (medium,
    100 to 1000 ms) or 0.8 x 4^v (long, 800 to 3200 ms), each taken as e^(a v + b) in float,
    never longer than longestSeconds. Stored sessions rely on these exact float steps.
*/
namespace DelayTimeCurve
{
    constexpr float longestSeconds = 4.0f;

    // The time in seconds; -1 for a range other than 0, 1 or 2.
    inline float seconds (int range, float value) noexcept
    {
        float t = 0.0f;

        switch (range)
        {
            case 0:  t = std::exp (2.3025851f * value - 3.506558f); break;
            case 1:  t = std::exp (2.3025851f * value - 2.3025851f); break;
            case 2:  t = std::exp (1.3862944f * value - 0.22314353f); break;
            default: return -1.0f;
        }

        return juce::jmin (t, longestSeconds);
    }
}
