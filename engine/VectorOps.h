#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Whole-block vector routines: scale, add, multiply, abs, max, clear, fill, clip and add-scalar.
    Built on juce::FloatVectorOperations wherever it has the routine.
*/
namespace VectorOps
{
    using FVO = juce::FloatVectorOperations;

    // dst[i] = src[i] * k
    inline void scale (float* dst, const float* src, float k, int n) noexcept { FVO::multiply (dst, src, k, n); }
    inline void scale (float* samples, float k, int n) noexcept { FVO::multiply (samples, k, n); }

    // dst[i] = a[i] + b[i]
    inline void add (float* dst, const float* a, const float* b, int n) noexcept { FVO::add (dst, a, b, n); }
    inline void add (float* dst, const float* src, int n) noexcept { FVO::add (dst, src, n); }

    // dst[i] = a[i] * b[i]
    inline void multiply (float* dst, const float* a, const float* b, int n) noexcept { FVO::multiply (dst, a, b, n); }
    inline void multiply (float* dst, const float* src, int n) noexcept { FVO::multiply (dst, src, n); }

    // dst[i] = |src[i]|
    inline void abs (float* dst, const float* src, int n) noexcept { FVO::abs (dst, src, n); }

    // The largest value (signed); 0 for an empty block.
    inline float max (const float* src, int n) noexcept { return n > 0 ? FVO::findMaximum (src, n) : 0.0f; }

    // The largest magnitude; 0 for an empty block.
    inline float maxMagnitude (const float* src, int n) noexcept
    {
        if (n <= 0)
            return 0.0f;
        const auto range = FVO::findMinAndMax (src, n);
        return juce::jmax (-range.getStart(), range.getEnd());
    }

    inline void clear (float* dst, int n) noexcept { FVO::clear (dst, n); }
    inline void fill (float* dst, float value, int n) noexcept { FVO::fill (dst, value, n); }

    // dst[i] = src[i] limited to [low, high]
    inline void clip (float* dst, const float* src, float low, float high, int n) noexcept { FVO::clip (dst, src, low, high, n); }

    // dst[i] = src[i] + k
    inline void addScalar (float* dst, const float* src, float k, int n) noexcept { FVO::add (dst, src, k, n); }

    inline void copy (float* dst, const float* src, int n) noexcept { FVO::copy (dst, src, n); }
}
