#pragma once

#include <cstring>

/** Floats side by side in one register, so that one instruction works on all of them (GCC and
    Clang vector extensions: SSE on x86, NEON on ARM).
*/

// A left and a right sample.
using StereoFloat = float __attribute__ ((vector_size (8)));

// Four floats: consecutive samples of one channel, or two stereo samples.
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = int __attribute__ ((vector_size (16)));

inline StereoFloat stereoFloat (float left, float right) noexcept { return StereoFloat { left, right }; }
inline StereoFloat stereoFloat (float both) noexcept { return StereoFloat { both, both }; }

inline StereoFloat loadStereo (const float* source) noexcept
{
    StereoFloat v;
    std::memcpy (&v, source, sizeof (v));
    return v;
}

inline void storeStereo (float* destination, StereoFloat v) noexcept { std::memcpy (destination, &v, sizeof (v)); }

inline Float4 float4 (float all) noexcept { return Float4 { all, all, all, all }; }

inline Float4 loadFloat4 (const float* source) noexcept
{
    Float4 v;
    std::memcpy (&v, source, sizeof (v));
    return v;
}

inline void storeFloat4 (float* destination, Float4 v) noexcept { std::memcpy (destination, &v, sizeof (v)); }

// Swaps the two floats of each stereo pair: left, right, left, right becomes right, left, ...
inline Float4 swapPairs (Float4 v) noexcept
{
   #if defined (__clang__)
    return __builtin_shufflevector (v, v, 1, 0, 3, 2);
   #else
    return __builtin_shuffle (v, Int4 { 1, 0, 3, 2 });
   #endif
}
