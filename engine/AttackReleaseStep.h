#pragma once

#include "engine/SimdFloat.h"

/** One step of a one-pole follower with separate attack and release coefficients:
    next = target + (current - target) c, with c the attack coefficient while the target is above
    the current value and the release coefficient otherwise.

    Both candidates are worked out and the wanted one is picked by size: with d = current - target,
    d is negative exactly while rising, so the attack candidate is the larger one of the two
    whenever attack <= release and the smaller one otherwise (rounding keeps that order). The
    result is that of the plain form, but the step needs no comparison of its own: its chain is a
    subtraction, a multiplication, an addition and a maximum (or minimum). Works on every lane; a
    follower keeps its value in all of them or in the first.
*/
struct AttackReleaseStep
{
    AttackReleaseStep (float attackCoefficient, float releaseCoefficient) noexcept
        : attack (float4 (attackCoefficient)),
          release (float4 (releaseCoefficient)),
          attackIsSmaller (attackCoefficient <= releaseCoefficient)
    {
    }

    Float4 next (Float4 current, Float4 target) const noexcept
    {
        const Float4 d = current - target;
        const Float4 attacked = target + d * attack;
        const Float4 released = target + d * release;
        return attackIsSmaller ? maxOf (attacked, released) : minOf (attacked, released);
    }

    Float4 attack, release;
    bool attackIsSmaller;
};
