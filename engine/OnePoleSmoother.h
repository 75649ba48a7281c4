#pragma once

#include "engine/LinearGlide.h"

#include <juce_core/juce_core.h>

#include <cmath>

/** A one-pole low-pass that moves a setting towards its target by one step per call (once per
    update of a modulated setting), or by the time a span of samples takes when one step stands
    for LinearGlide::stepSamples samples (a smoother that moves piece by piece).

    value = b value + a target, with c = 2 - cos (2 pi f / rate), b = c - sqrt (c^2 - 1) and
    a = 1 - b for a pole at f Hz stepped at the given rate. The coefficients are worked out in
    double and kept in float; a times the target is kept ready for the step.

    Moved piece by piece, it takes its steps at every stepSamples samples, whatever the pieces:
    the values at the steps' ends are those of the plain steps, bit for bit, so it comes to rest
    where they do at any piece length. Within a step the value runs in a straight line from
    stepStart to the step's end, as a ramp across a block of stepSamples samples would. A new
    target or rate starts a fresh step from the value reached.
*/
struct OnePoleSmoother
{
    explicit OnePoleSmoother (float initialTarget) noexcept : target (initialTarget) {}

    void setSampleRate (float rate, double poleHz) noexcept
    {
        startStepHere();
        const double c = 2.0 - std::cos (juce::MathConstants<double>::twoPi * poleHz / (double) rate);
        const double pole = c - std::sqrt (c * c - 1.0);
        b = (float) pole;
        a = 1.0f - b;
        aTimesTarget = a * target;
    }

    void setTarget (float newTarget) noexcept
    {
        startStepHere();
        target = newTarget;
        aTimesTarget = a * newTarget;
    }

    float next() noexcept
    {
        return value = b * value + aTimesTarget;
    }

    float next (float newTarget) noexcept
    {
        setTarget (newTarget);
        return next();
    }

    // The value the step under way ends on.
    float stepEnd() const noexcept { return b * value + aTimesTarget; }

    // The value samplesIntoStep samples into the step under way (0 to stepSamples).
    float valueAt (int samplesIntoStep) const noexcept
    {
        return stepStart + (float) samplesIntoStep * stepSlope();
    }

    // The change per sample along the step under way.
    float stepSlope() const noexcept
    {
        constexpr float perSample = 1.0f / (float) LinearGlide::stepSamples;
        return (stepEnd() - stepStart) * perSample;
    }

    // Moves on by numSamples samples and returns the value reached.
    float advance (int numSamples) noexcept
    {
        phase += numSamples;

        for (; phase >= LinearGlide::stepSamples; phase -= LinearGlide::stepSamples)
            stepStart = next();

        return valueAt (phase);
    }

    float a = 0.0f, b = 0.0f, aTimesTarget = 0.0f, value = 0.0f, target;
    // Piece by piece: the step under way started from stepStart, phase samples ago.
    float stepStart = 0.0f;
    int phase = 0;

private:
    void startStepHere() noexcept
    {
        if (phase == 0)
            return;

        value = stepStart = valueAt (phase);
        phase = 0;
    }
};
