#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

/** Small routines shared by the engine's filters: coefficient maths, rate checks and recovery
    from non-finite states. */
namespace FilterMath
{
    // The three-term series x + x^3/3 + 2x^5/15 of tan x; a polynomial, so it stays finite for
    // corners at or above half the sample rate.
    inline float tangentSeries (float x) noexcept
    {
        const float x2 = x * x;
        return x + 0.333333f * x2 * x + 0.133333f * x2 * x2 * x;
    }

    // Square root by halving the exponent of the float's bit pattern: exact at powers of four,
    // 0.75 for 0.5.
    inline float fastSqrt (float value) noexcept
    {
        std::int32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        bits = (bits >> 1) + 0x1FC00000;
        float result;
        std::memcpy (&result, &bits, sizeof (result));
        return result;
    }

    // Rates of 0, below 0 or not finite are ignored: the unit keeps the rate it has.
    inline bool isUsableSampleRate (float rate) noexcept
    {
        return rate > 0.0f && std::isfinite (rate);
    }

    // Puts a recursive state back to rest once a non-finite input has poisoned it.
    inline void restIfNotFinite (float& state, float restValue = 0.0f) noexcept
    {
        if (! std::isfinite (state))
            state = restValue;
    }
}
