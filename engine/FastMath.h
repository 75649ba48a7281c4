#pragma once

#include "engine/SimdFloat.h"

#include <cstdint>
#include <cstring>

/** Logarithm and power routines without branches or library calls, for one float or for four
    side by side (Float4), so that whole-block loops run four samples per instruction.

    How close they come to the exact results (FastMathTest measures both): log10 within 4.1 float
    steps of the result, the most where the result is small (x near 1, where its steps are tiny),
    and within 2e-6 absolutely everywhere; 10^x within 1.4 float steps over its whole range.
*/
namespace FastMath
{
    inline std::int32_t bitsOf (float x) noexcept { std::int32_t i; std::memcpy (&i, &x, sizeof (i)); return i; }
    inline Int4 bitsOf (Float4 x) noexcept { Int4 i; std::memcpy (&i, &x, sizeof (i)); return i; }
    inline float floatOf (std::int32_t i) noexcept { float x; std::memcpy (&x, &i, sizeof (x)); return x; }
    inline Float4 floatOf (Int4 i) noexcept { Float4 x; std::memcpy (&x, &i, sizeof (x)); return x; }
    inline float toFloat (std::int32_t i) noexcept { return (float) i; }
    inline Float4 toFloat (Int4 i) noexcept { return __builtin_convertvector (i, Float4); }
    inline std::int32_t truncate (float x) noexcept { return (std::int32_t) x; }
    inline Int4 truncate (Float4 x) noexcept { return __builtin_convertvector (x, Int4); }
    inline float select (bool condition, float a, float b) noexcept { return condition ? a : b; }
    inline Float4 select (Int4 condition, Float4 a, Float4 b) noexcept { return condition ? a : b; }

    // Constants split so that a whole number of up to 8 bits times the high part is exact.
    constexpr float log10Of2High = 0.301025390625f;
    constexpr float log10Of2Low = 4.6050389811952137e-6f;
    constexpr float log10OfE = 0.43429448190325182765f;
    constexpr float log2Of10 = 3.32192809488736234787f;
    constexpr float ln10 = 2.30258509299404568402f;

    /** log10 x for positive, finite, normal x. The mantissa m is brought into [sqrt 0.5, sqrt 2)
        and ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| < 0.172, by its odd series to s^9.
    */
    template <typename F>
    F log10 (F x) noexcept
    {
        const auto bits = bitsOf (x);
        const F mantissa = floatOf ((bits & 0x007fffff) | 0x3f800000);
        const auto upper = mantissa > 1.41421356f;
        const F m = select (upper, mantissa * 0.5f, mantissa);
        const F exponent = toFloat (((bits >> 23) & 0xff) - 127) + select (upper, F {} + 1.0f, F {});

        const F s = (m - 1.0f) / (m + 1.0f);
        const F s2 = s * s;
        const F lnM = s * (2.0f + s2 * (2.0f / 3.0f + s2 * (2.0f / 5.0f + s2 * (2.0f / 7.0f + s2 * (2.0f / 9.0f)))));

        return exponent * log10Of2High + (exponent * log10Of2Low + lnM * log10OfE);
    }

    /** 10^x for x from about -37.6 to 38.2 (2^-125 to 2^127): 10^x = 2^n 10^r with n whole and
        |r| <= 0.16, 10^r = e^(r ln 10) by its Taylor series to the 7th power. x is limited to that
        range first; NaN counts as the lowest value.
    */
    template <typename F>
    F exp10 (F x) noexcept
    {
        constexpr float lowest = -37.62874f, highest = 38.2308f;
        x = minOf (maxOf (x, F {} + lowest), F {} + highest);

        const auto n = truncate (x * log2Of10 + 128.5f) - 128;
        const F whole = toFloat (n);
        const F r = (x - whole * log10Of2High) - whole * log10Of2Low;
        const F y = r * ln10;
        const F p = 1.0f + y * (1.0f + y * (1.0f / 2.0f + y * (1.0f / 6.0f + y * (1.0f / 24.0f
                        + y * (1.0f / 120.0f + y * (1.0f / 720.0f + y * (1.0f / 5040.0f)))))));

        return floatOf (bitsOf (p) + n * (1 << 23));
    }
}
