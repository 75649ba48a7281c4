#pragma once

#include <cmath>

/** A linear glide that takes one step per audio block, never one per sample.

    Lengths are counted in blocks: floor (sampleRate * seconds). A new target starts a fresh
    full-length ramp from wherever the current value stands; an idle ramp hands out its target.
    Single-threaded: the engine applies parameter changes on the audio thread.
*/
struct BlockRamp
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int remaining = 0;
    int length = 0;

    static int lengthFor (float sampleRate, double seconds) noexcept
    {
        return (int) std::floor ((double) sampleRate * seconds);
    }

    void setTarget (float newTarget) noexcept
    {
        if (newTarget == target)
            return;

        target = newTarget;
        remaining = length;

        if (length < 1)
            current = newTarget;
        else
            step = (newTarget - current) / (float) length;
    }

    float nextValue() noexcept
    {
        if (remaining > 0)
        {
            --remaining;
            current += step;
            return current;
        }

        return target;
    }

    void setLength (int blocks) noexcept
    {
        length = blocks;
        current = target;
        remaining = 0;
    }

    bool isMoving() const noexcept { return remaining > 0; }
};
