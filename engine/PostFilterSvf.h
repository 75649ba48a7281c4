#pragma once

#include "engine/LinearGlide.h"
#include "engine/OnePoleSmoother.h"
#include "engine/PostFilterProcBase.h"

#include <array>

/** One channel of the state-variable post filter: a trapezoidal two-pole filter with damping R
    whose low, band and high outputs are crossfaded by a morph position.

    g is the tangent series of pi * cutoff / sampleRate, used directly as the integrator gain.
    Unmodulated, the cutoff glides on by each call (a piece of at most LinearGlide::stepSamples
    samples); modulated, every 17th sample takes the base cutoff, moved on by one glide step,
    plus a table offset for the modulation value and smooths it with a one-pole (pole at
    1000 Hz) before computing g.
*/
struct SvfKernel
{
    static constexpr int modulationTableSize = 2048;

    SvfKernel();

    void setSampleRate (float newRate) noexcept;
    void processUnmodulated (float* samples, int numSamples) noexcept;
    void processModulated (float* samples, const float* modulation, int numSamples) noexcept;

    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    bool coefficientDirty = true;
    float denormalBias = 1.0e-25f;
    LinearGlide cutoffRamp, resonanceRamp, morphRamp;
    float g = 0.0f;
    float damping = 1.0f;
    float s1 = 0.0f, s2 = 0.0f;
    float lowGain = 1.0f, bandGain = 0.0f, highGain = 0.0f;
    int recomputeCounter = 0;
    std::array<float, modulationTableSize> modulationTable;
    // The modulated cutoff, smoothed at each update.
    OnePoleSmoother cutoffSmoother { 3500.0f };

private:
    struct Coefficients
    {
        float g, feedback, normaliser;
    };

    // One sample through the filter; the states are the caller's copies for the block.
    float tick (float x, const Coefficients& c, float& state1, float& state2) const noexcept
    {
        const float high = (x - c.feedback * state1 - state2) * c.normaliser;
        const float band = state1 + c.g * high;
        state1 = c.g * high + band + denormalBias;
        const float low = state2 + c.g * band;
        state2 = c.g * band + low + denormalBias;
        return lowGain * low + bandGain * band + highGain * high;
    }

    Coefficients coefficientsFor (float gain) const noexcept;
    float tangent (float hz) const noexcept;
    float modulatedCutoff (float modulationValue) noexcept;
    void stepMorphAndDamping (int numSamples) noexcept;
    void setMix (float morph) noexcept;
    void restStatesIfNotFinite() noexcept;
};

/** State-variable post filter: low-pass, band-pass and high-pass crossfaded by a morph, with a
    resonance control and a cutoff that can follow two modulation sources.

    Settings: 0 cutoff (50 to 18000 Hz), 1 and 2 modulation depth of sources one and two
    (-1 to 1, cubed around the centre), 3 resonance, 4 morph (0 low-pass, 0.5 band-pass,
    1 high-pass), all 0 to 1.
*/
class PostFilterSvf final : public PostFilterProcBase
{
public:
    PostFilterSvf();

    void process (float* left, float* right, juce::AudioBuffer<float>& modulation,
                  bool sourceOneOn, bool sourceTwoOn, int numSamples) override;
    void setSampleRate (float newRate) override;
    void growWorkBuffers (int numSamples) override;
    void setParameter (int index, float value) override;

private:
    void processPiece (float* left, float* right, const juce::AudioBuffer<float>& modulation,
                       int offset, bool sourceOneOn, bool sourceTwoOn, int numSamples) noexcept;
    const float* combineSources (const float* sourceOne, float depthOne,
                                 const float* sourceTwo, float depthTwo, int numSamples) noexcept;

    SvfKernel leftKernel, rightKernel;
    std::array<LinearGlide, 2> modulationAmountRamps;

    // Scratch for the combined modulation signal; covers EngineLimits::maxBlockSamples from the
    // start and blocks are processed in pieces no longer, so process never allocates.
    juce::AudioBuffer<float> workBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PostFilterSvf)
};
