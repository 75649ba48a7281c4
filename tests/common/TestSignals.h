#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Signals and measurements shared by the test programs.
namespace TestSignals
{
    // A stereo buffer of numSamples silent samples with one sample of the given height at position.
    juce::AudioBuffer<float> impulse (int numSamples, int position = 0, float height = 1.0f);

    // A stereo sine of the given frequency and amplitude.
    juce::AudioBuffer<float> sine (int numSamples, double frequency, double sampleRate, float amplitude = 1.0f);

    // Index of the first sample whose magnitude exceeds threshold, or -1.
    int firstAbove (const float* samples, int numSamples, float threshold, int from = 0);

    // Index of the largest magnitude in [from, to).
    int peakIndex (const float* samples, int from, int to);

    // RMS of samples [from, to).
    double rms (const float* samples, int from, int to);

    // Largest magnitude of every channel and sample; NaN if any sample is not finite.
    float peak (const juce::AudioBuffer<float>& buffer);

    bool allFinite (const juce::AudioBuffer<float>& buffer, int from = 0);

    // Whether two buffers of the same size hold the same bits in every sample.
    bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

    // Whether two floats have the same bits (so NaN equals NaN, and -0 differs from 0).
    bool sameBits (float a, float b);
}
