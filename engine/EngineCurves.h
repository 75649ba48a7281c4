#pragma once

#include "engine/LinearGlide.h"

#include <cmath>

/** Curves that map a normalised setting (0 to 1) to the engine's units. */
namespace EngineCurves
{
    // (20^v - 1) / 19: 0 at v = 0, 1 at v = 1; 20^v is taken as e^(2.9957323 v) in float.
    inline float levelCurve (float v) noexcept
    {
        return (std::exp (2.9957323f * v) - 1.0f) / 19.0f;
    }

    // The whole part of a choice value (truncated towards zero); bounded first, so no value can
    // overflow the conversion.
    inline int wholePart (float v) noexcept
    {
        constexpr float bound = 1.0e6f;
        return (int) (v > -bound ? (v < bound ? v : bound) : -bound);
    }

    // A target that a value outside 0 .. 1 made non-finite is not taken.
    inline void setFiniteTarget (LinearGlide& ramp, float target) noexcept
    {
        if (std::isfinite (target))
            ramp.setTarget (target);
    }
}
