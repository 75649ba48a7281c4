#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** A one-pole low-pass that moves a setting towards its target by one step per call: once per
    block, or once per update of a modulated setting, never once per sample.

    value = b value + a target, with c = 2 - cos (2 pi f / rate), b = c - sqrt (c^2 - 1) and
    a = 1 - b for a pole at f Hz stepped at the given rate. The coefficients are worked out in
    double and kept in float; a times the target is kept ready for the step.
*/
struct OnePoleSmoother
{
    explicit OnePoleSmoother (float initialTarget) noexcept : target (initialTarget) {}

    void setSampleRate (float rate, double poleHz) noexcept
    {
        const double c = 2.0 - std::cos (juce::MathConstants<double>::twoPi * poleHz / (double) rate);
        b = (float) (c - std::sqrt (c * c - 1.0));
        a = 1.0f - b;
        aTimesTarget = a * target;
    }

    void setTarget (float newTarget) noexcept
    {
        target = newTarget;
        aTimesTarget = a * newTarget;
    }

    float next() noexcept { return value = b * value + aTimesTarget; }

    float next (float newTarget) noexcept
    {
        setTarget (newTarget);
        return next();
    }

    float a = 0.0f, b = 0.0f, aTimesTarget = 0.0f, value = 0.0f, target;
};
