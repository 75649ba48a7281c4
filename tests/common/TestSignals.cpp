/*
 * Builds stereo test buffers and measures the results. The measuring functions take a single
 * channel's samples over the half-open range from `from` up to `to`.
 */
#include "TestSignals.h"

#include <cmath>
#include <cstring>

namespace TestSignals
{
juce::AudioBuffer<float> impulse (int numSamples, int position, float height)
{
    // Both channels are zero except for `height` at `position`, which must lie inside the buffer.
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    for (int ch = 0; ch < 2; ++ch)
        buffer.setSample (ch, position, height);
    return buffer;
}

juce::AudioBuffer<float> sine (int numSamples, double frequency, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        // Starts at phase zero; 1000 Hz at 48000 Hz repeats every 48 samples. Both channels get
        // the same value.
        const auto value = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate);
        buffer.setSample (0, i, value);
        buffer.setSample (1, i, value);
    }
    return buffer;
}

int firstAbove (const float* samples, int numSamples, float threshold, int from)
{
    // The first magnitude strictly above the threshold, at or after `from`; -1 when none is.
    for (int i = from; i < numSamples; ++i)
        if (std::abs (samples[i]) > threshold)
            return i;
    return -1;
}

int peakIndex (const float* samples, int from, int to)
{
    // Ties keep the earliest index; an empty range returns `from`.
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (samples[i]) > std::abs (samples[best]))
            best = i;
    return best;
}

double rms (const float* samples, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) samples[i] * samples[i];
    // An empty range gives 0 instead of dividing by zero.
    return to > from ? std::sqrt (sum / (to - from)) : 0.0;
}

float peak (const juce::AudioBuffer<float>& buffer)
{
    float result = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto s = buffer.getSample (ch, i);
            // Any non-finite sample makes the result NaN at once, so a comparison such as peak <
            // limit fails.
            if (! std::isfinite (s))
                return std::numeric_limits<float>::quiet_NaN();
            result = std::max (result, std::abs (s));
        }
    return result;
}

bool allFinite (const juce::AudioBuffer<float>& buffer, int from)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = from; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

bool sameBits (float a, float b)
{
    // Compares bits, not values: 0 and -0 differ, and a NaN equals a NaN with the same bits.
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Buffers of different shapes are never the same; otherwise each channel is compared byte for
    // byte.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
}
