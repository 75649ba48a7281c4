#pragma once

/** First-order low-pass in topology-preserving (trapezoidal integrator) form; the high-pass
    output is the input minus the low-pass output.

    g = t / (1 + t), where t is the three-term series x + 0.333333 x^3 + 0.133333 x^5 of tan x,
    x = pi * cutoff / sampleRate (the exact tangent is never used). One record holds two states,
    so a stereo pair can share one coefficient; 1e-25 is added to the state on every sample
    instead of flushing denormals.
*/
struct OnePoleFilter
{
    enum class Form { lowPass, highPass };

    static constexpr float lowPassStartCutoff = 18000.0f;
    static constexpr float highPassStartCutoff = 20.0f;

    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    float state[2] = { 0.0f, 0.0f };
    float coefficient = 0.0f;
    float cutoff = lowPassStartCutoff;
    float denormalBias = 1.0e-25f;

    explicit OnePoleFilter (Form form = Form::lowPass) noexcept
        : cutoff (form == Form::lowPass ? lowPassStartCutoff : highPassStartCutoff)
    {
        updateCoefficient();
    }

    static float computeOnePoleCoefficient (float hz, float inverseRate) noexcept
    {
        const float x = 6.283184f * hz * inverseRate * 0.5f;
        const float x2 = x * x;
        const float t = (0.333333f * x2 * x + 0.133333f * x2 * x2 * x + x) * (2.0f / inverseRate) * inverseRate * 0.5f;
        return t / (t + 1.0f);
    }

    void updateCoefficient() noexcept { coefficient = computeOnePoleCoefficient (cutoff, inverseSampleRate); }

    void setSampleRate (float newRate) noexcept
    {
        sampleRate = newRate;
        inverseSampleRate = 1.0f / newRate;
        updateCoefficient();
        clearState();
    }

    void setCutoff (float hz) noexcept
    {
        cutoff = hz;
        updateCoefficient();
    }

    /** The one step of every one-pole of the engine, on a sample or on samples side by side
        (StereoFloat, Float4): with v = (x - s) g, the output is y = s + v and the next state
        v + y + bias, that is s + 2g (x - s) + bias.

        y is formed in exactly that order. The next state is grouped as (s + (2g x + bias)) - 2g s,
        so that the path from one state to the next is an addition beside a multiplication, then a
        subtraction, instead of five operations in a row: the loops that run it are then limited by
        throughput, not latency. That grouping rounds differently from the plain order, so the
        state and later outputs are not bit for bit those of v + y + bias; a low cut and a high
        cut in a row stay within a few float steps of the exact filters (OnePoleFilterTest).
    */
    template <typename T>
    static T step (T x, T& state, T g, T twoG, T bias) noexcept
    {
        const T y = state + (x - state) * g;
        state = (state + (x * twoG + bias)) - state * twoG;
        return y;
    }

    float lowPass (float x, int channel) noexcept
    {
        return step (x, state[channel], coefficient, coefficient + coefficient, denormalBias);
    }

    float highPass (float x, int channel) noexcept { return x - lowPass (x, channel); }

    void clearState() noexcept { state[0] = state[1] = 0.0f; }
};
