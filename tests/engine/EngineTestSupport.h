#pragma once

#include "engine/Tavrel_DelayModeMainProc.h"
#include "engine/Tavrel_InProc.h"
#include "engine/Tavrel_PostFilterProc.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Helpers of the engine tests: expected values computed from the formulas, signals and
// measurements, a stage driver and a play head.
namespace EngineTest
{
    // A stage setting: parameter ID and value.
    struct Setting { const char* id; float value; };

    // Lets the time glide and the ramps arrive before a measurement: after 6 s the 1 Hz glide is
    // within e^(-12 pi) = 4e-17 of its way, under 1e-15 s for any time up to 4 s, where the
    // reads count as arrived and rest exactly on the time's delay.
    constexpr double settleSeconds = 6.0;

    // A stereo buffer of silence with a unit impulse at position on the chosen channels.
    juce::AudioBuffer<float> impulseAt (int length, int position, bool left = true, bool right = true);

    // (20^v - 1) / 19 in double.
    double levelCurve (double v);

    // The one-pole coefficient g = t / (1 + t) from the three-term tangent series, in double.
    double onePoleCoefficient (double cutoff, double sampleRate);

    // The same coefficient the way the filter works it out, in float: x = 6.283184 cutoff T 0.5,
    // t = (0.333333 x^3 + 0.133333 x^5 + x) (2 / T) T 0.5 with T = 1 / rate, g = t / (t + 1).
    float onePoleCoefficientInFloat (float cutoff, float sampleRate);

    // A one-pole low-pass (high-pass: input minus low-pass) stepped in double, in the plain order:
    // v = (x - s) g, y = s + v, s = v + y.
    struct OnePoleInDouble
    {
        double lowPass (double x)
        {
            const double v = (x - state) * g;
            const double y = state + v;
            state = v + y;
            return y;
        }

        double highPass (double x) { return x - lowPass (x); }

        double g = 0.0, state = 0.0;
    };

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

    // Runs one block through a stage in place, exactly as the engine runs it: the stage's block
    // start (the input stage given the block's largest magnitude, the delay stage's host tempo),
    // then the block's samples piece by piece (the delay stage with no scaling around it).
    void processBlock (Tavrel_InProc& stage, juce::AudioBuffer<float>& buffer, int numSamples);
    void processBlock (Tavrel_DelayModeMainProc& stage, juce::AudioBuffer<float>& buffer, int numSamples);
    void processBlock (Tavrel_PostFilterProc& stage, juce::AudioBuffer<float>& buffer, int numSamples);

    // Feeds a stage block by block (blocks of blockSize, the last one shorter) in place.
    template <typename Stage>
    void processInBlocks (Stage& stage, juce::AudioBuffer<float>& buffer, int blockSize)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
            processBlock (stage, block, n);
        }
    }

    // The delay in whole samples of a time of t seconds at the given rate, as the delay reads it:
    // t x rate in float, rounded down.
    int wholeDelay (float seconds, double sampleRate);

    // Index of the first sample of one channel, from `from` on, whose magnitude exceeds threshold
    // (or -1): where an echo begins.
    int echoStart (const juce::AudioBuffer<float>& buffer, int channel, int from, float threshold = 1.0e-6f);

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
