#pragma once

#include "engine/SimdFloat.h"

/** One step of a one-pole follower with separate attack and release coefficients:
    next = target + (current - target) c, with c the attack coefficient while the target is above
    the current value and the release coefficient otherwise. The ducker's and the limiter's
    followers both take this step, on one float or on four side by side (Float4).

    Both candidates are worked out and the wanted one is picked by size: with d = current - target,
    d is negative exactly while rising, so the attack candidate is the larger one of the two
    whenever attack <= release and the smaller one otherwise (rounding keeps that order). The
    result is that of the plain form, bit for bit, but the step needs no comparison of its own:
    its chain is a subtraction, a multiplication, an addition and a maximum (or minimum).
*/
struct AttackReleaseStep
{
    AttackReleaseStep (float attackCoefficient, float releaseCoefficient) noexcept
        : attack (attackCoefficient),
          release (releaseCoefficient),
          attackIsSmaller (attackCoefficient <= releaseCoefficient)
    {
    }

    template <typename F>
    F next (F current, F target) const noexcept
    {
        const F d = current - target;
        const F attacked = target + d * attack;
        const F released = target + d * release;
        return attackIsSmaller ? maxOf (attacked, released) : minOf (attacked, released);
    }

    float attack, release;
    bool attackIsSmaller;
};
