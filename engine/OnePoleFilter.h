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

    float lowPass (float x, int channel) noexcept
    {
        const float s = state[channel];
        const float v = (x - s) * coefficient;
        const float y = s + v;
        state[channel] = v + y + denormalBias;
        return y;
    }

    float highPass (float x, int channel) noexcept { return x - lowPass (x, channel); }

    void clearState() noexcept { state[0] = state[1] = 0.0f; }

    // Runs a block through one state entry, reading the coefficient once.
    void lowPassBlock (float* samples, int numSamples, int channel) noexcept
    {
        const float g = coefficient;
        const float bias = denormalBias;
        float s = state[channel];

        for (int i = 0; i < numSamples; ++i)
        {
            const float v = (samples[i] - s) * g;
            const float y = s + v;
            s = v + y + bias;
            samples[i] = y;
        }

        state[channel] = s;
    }

    void highPassBlock (float* samples, int numSamples, int channel) noexcept
    {
        const float g = coefficient;
        const float bias = denormalBias;
        float s = state[channel];

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            const float v = (x - s) * g;
            const float y = s + v;
            s = v + y + bias;
            samples[i] = x - y;
        }

        state[channel] = s;
    }
};
