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

    A target set with setTarget is reached by these plain float steps: the value comes to rest
    where a step no longer moves it, a few rounding steps from the target, and stays there. A
    target set with setExactTarget is reached exactly: the state is then kept as its distance
    from the target, which every step multiplies by b, so the value runs on into the target
    itself instead of stalling short of it, and arrives without a jump (a distance below
    arrivedDistance counts as arrived).

    Moved piece by piece, it takes its steps at every stepSamples samples, whatever the pieces:
    the values at the steps' ends are those of the plain steps, bit for bit, so it comes to rest
    where they do at any piece length. Within a step the value runs in a straight line from the
    step's start to its end, as a ramp across a block of stepSamples samples would. A new target
    or rate starts a fresh step from the value reached.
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
        aTimesTarget = a * (target - origin);
    }

    void setTarget (float newTarget) noexcept { aim (newTarget, false); }

    void setExactTarget (float newTarget) noexcept { aim (newTarget, true); }

    float next() noexcept
    {
        value = b * value + aTimesTarget;

        if (exact && std::abs (value) < arrivedDistance)
            value = 0.0f;

        return origin + value;
    }

    // Where the value comes to rest: an exact target itself, otherwise where the plain steps
    // stop moving it (worked out by taking them; they move monotonically, so they stop).
    float restingValue() const noexcept
    {
        if (exact)
            return target;

        for (float state = value;;)
        {
            const float stepped = b * state + aTimesTarget;

            if (stepped == state || ! std::isfinite (stepped))
                return stepped;

            state = stepped;
        }
    }

    float next (float newTarget) noexcept
    {
        setTarget (newTarget);
        return next();
    }

    // The value samplesIntoStep samples into the step under way (0 to stepSamples).
    float valueAt (int samplesIntoStep) const noexcept { return origin + stateAt (samplesIntoStep); }

    // The change per sample along the step under way, counted from origin.
    float stepSlope() const noexcept
    {
        constexpr float perSample = 1.0f / (float) LinearGlide::stepSamples;
        return (stateAtStepEnd() - stepStart) * perSample;
    }

    // Every step to come ends where it starts.
    bool isResting() const noexcept { return stateAtStepEnd() == stepStart && value == stepStart; }

    // Moves on by numSamples samples and returns the value reached.
    float advance (int numSamples) noexcept
    {
        phase += numSamples;

        for (; phase >= LinearGlide::stepSamples; phase -= LinearGlide::stepSamples)
        {
            next();
            stepStart = value;
        }

        return valueAt (phase);
    }

    // Far below any step of a setting near 1 that could be heard.
    static constexpr float arrivedDistance = 1.0e-15f;

    float a = 0.0f, b = 0.0f, aTimesTarget = 0.0f;
    // The state, counted from origin: the value itself for plain steps, its distance from the
    // target for an exact one.
    float value = 0.0f, target, origin = 0.0f;
    bool exact = false;
    // Piece by piece: the step under way started from stepStart (counted from origin), phase
    // samples ago.
    float stepStart = 0.0f;
    int phase = 0;

private:
    float stateAtStepEnd() const noexcept { return b * value + aTimesTarget; }

    float stateAt (int samplesIntoStep) const noexcept { return stepStart + (float) samplesIntoStep * stepSlope(); }

    void aim (float newTarget, bool exactly) noexcept
    {
        startStepHere();
        const float newOrigin = exactly ? newTarget : 0.0f;
        exact = exactly;

        if (newOrigin != origin)
        {
            value = (origin + value) - newOrigin;
            stepStart = (origin + stepStart) - newOrigin;
            origin = newOrigin;
        }

        target = newTarget;
        aTimesTarget = a * (newTarget - newOrigin);
    }

    void startStepHere() noexcept
    {
        if (phase == 0)
            return;

        value = stepStart = stateAt (phase);
        phase = 0;
    }
};
