#pragma once

#include "engine/LinearGlide.h"

#include <juce_core/juce_core.h>

#include <cmath>

/** A one-pole low-pass that moves a setting towards its target by one step per call (once per
    update of a modulated setting), or by the time a span of samples takes when one step stands
    for LinearGlide::stepSamples samples (a smoother that moves piece by piece).

    value = b value + a target, with c = 2 - cos (2 pi f / rate), b = c - sqrt (c^2 - 1) and
    a = 1 - b for a pole at f Hz stepped at the given rate. The coefficients are worked out in
    double and kept in float; a times the target is kept ready for the step. Over n samples the
    distance to the target shrinks by b^(n / stepSamples); a span of exactly stepSamples takes
    the plain step, so pieces of that length settle exactly where the plain steps do.
*/
struct OnePoleSmoother
{
    explicit OnePoleSmoother (float initialTarget) noexcept : target (initialTarget) {}

    void setSampleRate (float rate, double poleHz) noexcept
    {
        const double c = 2.0 - std::cos (juce::MathConstants<double>::twoPi * poleHz / (double) rate);
        const double pole = c - std::sqrt (c * c - 1.0);
        b = (float) pole;
        a = 1.0f - b;
        aTimesTarget = a * target;
        logBPerSample = (float) (std::log (pole) / LinearGlide::stepSamples);
        resting = false;
    }

    void setTarget (float newTarget) noexcept
    {
        target = newTarget;
        aTimesTarget = a * newTarget;
        resting = false;
    }

    float next() noexcept
    {
        resting = false;
        return value = b * value + aTimesTarget;
    }

    float next (float newTarget) noexcept
    {
        setTarget (newTarget);
        return next();
    }

    float advance (int numSamples) noexcept
    {
        if (numSamples == LinearGlide::stepSamples)
            return next();

        if (resting)
            return value;

        const float moved = target + (value - target) * std::exp (logBPerSample * (float) numSamples);
        resting = moved == value;
        return value = moved;
    }

    float a = 0.0f, b = 0.0f, aTimesTarget = 0.0f, value = 0.0f, target;
    float logBPerSample = 0.0f;
    // A step over less time than stepSamples no longer moves the value in float.
    bool resting = false;
};
