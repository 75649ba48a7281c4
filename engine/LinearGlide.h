#pragma once

#include "engine/SimdFloat.h"

#include <algorithm>
#include <cmath>

/** A linear glide that takes time, not blocks: a glide of `length` steps lasts length x 512
    samples whatever the size of the host's blocks, the time it takes with blocks of 512.

    Each step of 512 samples adds `step` to `current`, so the values at the steps' ends are those
    of a ramp stepped once per 512-sample block, bit for bit. In between the value moves on
    sample by sample: the value of a sample is the glide's value at its end, and
    current + step x (samples into the step) / 512 within a step. A new target starts a fresh
    glide of the full length from the value reached; an idle glide hands out its target exactly.
    Lengths are floor (sampleRate x seconds) steps.

    Single-threaded: the engine applies parameter changes on the audio thread.
*/
struct LinearGlide
{
    static constexpr int stepSamples = 512;

    float current = 0.0f;  // the value at the end of the last step taken
    float target = 0.0f;
    float step = 0.0f;     // added at the end of every step
    int remaining = 0;     // steps left
    int length = 0;        // steps of a full glide
    int phase = 0;         // samples into the step under way

    static int lengthFor (float sampleRate, double seconds) noexcept
    {
        return (int) std::floor ((double) sampleRate * seconds);
    }

    void setTarget (float newTarget) noexcept
    {
        if (newTarget == target)
            return;

        if (remaining > 0)
            current = valueAt (phase);

        target = newTarget;
        remaining = length;
        phase = 0;

        if (length < 1)
            current = newTarget;
        else
            step = (newTarget - current) / (float) length;
    }

    // Ends a glide under way at its target.
    void setLength (int steps) noexcept
    {
        length = steps;
        current = target;
        remaining = 0;
        phase = 0;
    }

    bool isMoving() const noexcept { return remaining > 0; }

    // Calls f (offset, length) for each of the consecutive pieces of at most stepSamples samples
    // that make up a block: the spans over which glides move on together.
    template <typename F>
    static void forEachPiece (int numSamples, F&& f)
    {
        for (int done = 0; done < numSamples; done += stepSamples)
            f (done, std::min (stepSamples, numSamples - done));
    }

    // Samples until the glide under way arrives.
    int samplesLeft() const noexcept { return remaining * stepSamples - phase; }

    // Samples until the step under way ends (a whole step while the glide rests).
    int samplesToStepEnd() const noexcept { return stepSamples - phase; }

    // Moves on by numSamples and returns the value reached: for a setting that keeps one value
    // over a span of samples (a cutoff, a time), the value at the span's end.
    float advance (int numSamples) noexcept
    {
        if (remaining == 0)
            return target;

        phase += numSamples;

        while (phase >= stepSamples)
        {
            current += step;
            phase -= stepSamples;

            if (--remaining == 0)
            {
                const bool endsHere = phase == 0;
                phase = 0;
                return endsHere ? current : target;
            }
        }

        return valueAt (phase);
    }

    // Moves on by numSamples, which must not pass the end of the step under way, and returns the
    // value that step ends on: for a setting that keeps one value per step, as it does with
    // 512-sample blocks, however the step is cut into pieces.
    float advanceWithinStep (int numSamples) noexcept
    {
        if (remaining == 0)
            return target;

        const float stepEnd = current + step;
        advance (numSamples);
        return stepEnd;
    }

    // The values of the next numSamples samples, moving on past them: for a gain.
    void fill (float* values, int numSamples) noexcept
    {
        int i = 0;

        while (i < numSamples && remaining > 0)
        {
            const int run = std::min (numSamples - i, stepSamples - phase);

            for (int j = 1; j < run; ++j)
                values[i + j - 1] = valueAt (phase + j);

            values[i + run - 1] = advance (run);
            i += run;
        }

        std::fill (values + i, values + numSamples, target);
    }

private:
    float valueAt (int samplesIntoStep) const noexcept
    {
        constexpr float perSample = 1.0f / (float) stepSamples;
        return current + (step * (float) samplesIntoStep) * perSample;
    }
};

/** The values of a setting for the samples of one piece, one per sample or one for all: at (i)
    is a mask and a load either way, so one loop serves a resting and a gliding setting, and a
    resting one multiplies exactly as a constant would. Loops that run while every setting rests
    take SteadyValue instead, which holds the one value in a register.
*/
struct SampleValues
{
    const float* values;
    int mask; // 0: values[0 .. 3] all hold the one value; -1: one value per sample

    float at (int i) const noexcept { return values[i & mask]; }
    Float4 at4 (int i) const noexcept { return loadFloat4 (values + (i & mask)); }
    // The values of two samples, each for a left and a right lane.
    Float4 pairOf (int first, int second) const noexcept { return Float4 { at (first), at (first), at (second), at (second) }; }
    bool isSteady() const noexcept { return mask == 0; }

    static SampleValues unity() noexcept
    {
        static constexpr float ones[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        return { ones, 0 };
    }
};

/** The one value of a resting setting, with the accessors of SampleValues. */
struct SteadyValue
{
    explicit SteadyValue (SampleValues resting) noexcept : value (resting.at (0)) {}

    float at (int) const noexcept { return value; }
    Float4 at4 (int) const noexcept { return float4 (value); }
    Float4 pairOf (int, int) const noexcept { return float4 (value); }

    float value;
};

/** Room for the values of one piece of at most LinearGlide::stepSamples samples. */
class PieceValues
{
public:
    // The glide's values for the next numSamples samples, moving it on past them.
    void take (LinearGlide& glide, int numSamples) noexcept
    {
        if (glide.isMoving())
        {
            glide.fill (values, numSamples);
            mask = -1;
        }
        else
        {
            set (glide.target);
        }
    }

    void set (float value) noexcept
    {
        storeFloat4 (values, float4 (value));
        mask = 0;
    }

    // f of each of the source's values.
    template <typename F>
    void map (SampleValues source, int numSamples, F&& f) noexcept
    {
        if (source.isSteady())
        {
            set (f (source.at (0)));
            return;
        }

        for (int i = 0; i < numSamples; ++i)
            values[i] = f (source.at (i));

        mask = -1;
    }

    // f of each pair of the two sources' values.
    template <typename F>
    void combine (SampleValues first, SampleValues second, int numSamples, F&& f) noexcept
    {
        if (first.isSteady() && second.isSteady())
        {
            set (f (first.at (0), second.at (0)));
            return;
        }

        for (int i = 0; i < numSamples; ++i)
            values[i] = f (first.at (i), second.at (i));

        mask = -1;
    }

    // Room for one value per sample, to be written by the caller.
    float* perSample() noexcept
    {
        mask = -1;
        return values;
    }

    SampleValues samples() const noexcept { return { values, mask }; }

private:
    alignas (16) float values[LinearGlide::stepSamples] {};
    int mask = 0;
};
