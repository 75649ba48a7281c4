#pragma once

#include "engine/VekFxProcessorBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Helpers of the engine tests: expected values computed from the formulas, signals and
// measurements, a stage driver and a play head.
namespace EngineTest
{
    // (20^v - 1) / 19 in double.
    double levelCurve (double v);

    // The one-pole coefficient g = t / (1 + t) from the three-term tangent series, in double.
    double onePoleCoefficient (double cutoff, double sampleRate);

    // Magnitude of the trapezoidal one-pole at frequency: H_lp = g (1 + z^-1) / (1 - (1 - 2g) z^-1),
    // H_hp = 1 - H_lp.
    double lowPassMagnitude (double cutoff, double frequency, double sampleRate);
    double highPassMagnitude (double cutoff, double frequency, double sampleRate);

    // A stereo buffer holding a sine of the given amplitude on the chosen channels in [from, to).
    juce::AudioBuffer<float> sineBurst (int numSamples, double frequency, double sampleRate, float amplitude,
                                        int from, int to, bool left = true, bool right = true);

    // RMS of one channel in [from, to).
    double rms (const juce::AudioBuffer<float>& buffer, int channel, int from, int to);

    // Amplitude of the sine of the given frequency in one channel over [from, to), by a least
    // squares fit of a sine, a cosine and a constant.
    double sineAmplitude (const juce::AudioBuffer<float>& buffer, int channel, int from, int to,
                          double frequency, double sampleRate);

    // Index of the largest magnitude of one channel in [from, to).
    int peakIndex (const juce::AudioBuffer<float>& buffer, int channel, int from, int to);

    // Feeds a stage block by block (blocks of blockSize, the last one shorter) in place.
    void processInBlocks (VekFxProcessorBase& stage, juce::AudioBuffer<float>& buffer, int blockSize);

    // Runs one block through a stage.
    void processBlock (VekFxProcessorBase& stage, juce::AudioBuffer<float>& buffer, int numSamples);

    // A play head that reports a fixed tempo (or no tempo, or no position at all).
    class TestPlayHead final : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;

        bool hasPosition = true;
        bool hasTempo = true;
        double bpm = 120.0;
    };
}
