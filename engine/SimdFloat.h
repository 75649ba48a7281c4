#pragma once

#include <cstring>

#if defined (__SSE__)
 #include <xmmintrin.h>
#endif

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

// Lane by lane a > b ? a : b and a < b ? a : b, so a NaN in a gives b (one instruction each on SSE).
inline Float4 maxOf (Float4 a, Float4 b) noexcept
{
   #if defined (__SSE__)
    return (Float4) _mm_max_ps ((__m128) a, (__m128) b);
   #else
    return a > b ? a : b;
   #endif
}

inline Float4 minOf (Float4 a, Float4 b) noexcept
{
   #if defined (__SSE__)
    return (Float4) _mm_min_ps ((__m128) a, (__m128) b);
   #else
    return a < b ? a : b;
   #endif
}

// The same for single floats, for code written once for both.
inline float maxOf (float a, float b) noexcept { return a > b ? a : b; }
inline float minOf (float a, float b) noexcept { return a < b ? a : b; }

inline Float4 magnitude (Float4 v) noexcept { return (Float4) ((Int4) v & 0x7fffffff); }

// The magnitude of each lane of size with the sign of the same lane of sign (size's own sign bit clear).
inline Float4 withSignOf (Float4 size, Float4 sign) noexcept { return (Float4) ((Int4) size | ((Int4) sign & (int) 0x80000000)); }

#if defined (__clang__)
 #define TAVREL_SHUFFLE2(a, b, i0, i1, i2, i3) __builtin_shufflevector (a, b, i0, i1, i2, i3)
 #define TAVREL_SHUFFLE1(a, i0, i1, i2, i3) __builtin_shufflevector (a, a, i0, i1, i2, i3)
#else
 #define TAVREL_SHUFFLE2(a, b, i0, i1, i2, i3) __builtin_shuffle (a, b, Int4 { i0, i1, i2, i3 })
 #define TAVREL_SHUFFLE1(a, i0, i1, i2, i3) __builtin_shuffle (a, Int4 { i0, i1, i2, i3 })
#endif

// Swaps the two floats of each stereo pair: left, right, left, right becomes right, left, ...
inline Float4 swapPairs (Float4 v) noexcept { return TAVREL_SHUFFLE1 (v, 1, 0, 3, 2); }

// Four stereo pairs (two vectors of two) into the left samples and the right samples.
inline Float4 leftsOfPairs (Float4 first, Float4 second) noexcept { return TAVREL_SHUFFLE2 (first, second, 0, 2, 4, 6); }
inline Float4 rightsOfPairs (Float4 first, Float4 second) noexcept { return TAVREL_SHUFFLE2 (first, second, 1, 3, 5, 7); }

#undef TAVREL_SHUFFLE1
#undef TAVREL_SHUFFLE2
