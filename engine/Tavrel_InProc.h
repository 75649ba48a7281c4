#pragma once

#include "engine/BlockRamp.h"
#include "engine/OnePoleKernel.h"
#include "engine/VekFxProcessorBase.h"

/** The first stage of the wet path: a one-pole low cut, a one-pole high cut, the drive gain and
    the input level.

    A block whose largest magnitude is at or below 1.8e-6 counts as silent and passes untouched;
    the filter states are cleared once on each return to silence. Cutoffs apply from the next
    block on; the two gains glide once per block.
*/
class Tavrel_InProc final : public VekFxProcessorBase
{
public:
    Tavrel_InProc() = default;

    void syncSampleRate() override;
    void initialise() override;
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void processStage (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, juce::AudioBuffer<float>& modulation,
                       bool* sourceOneOn, bool* sourceTwoOn, int numSamples) override;
    void parameterChanged (const juce::String& parameterID, float value) override;

    // processStage for a block whose largest magnitude (over both channels) the caller has
    // already measured, so that no extra pass over the block is needed for the silence test.
    void processMeasuredBlock (float* left, float* right, int numSamples, float peak) noexcept;

    // processMeasuredBlock in two halves, for a caller that runs the filters in its own loop:
    // the block's gain steps and silence test (false: the block passes untouched), then the
    // filters and gains as a per-sample step.
    bool startMeasuredBlock (int numSamples, float peak) noexcept;
    LowCutThenHighCutStep filterStep() noexcept;

    static constexpr float silenceThreshold = 1.8e-6f;
    static constexpr double gainRampSeconds = 0.0004;

    // 20 * 150^v Hz.
    static float lowCutFrequency (float v) noexcept;
    // 100 * 180^v Hz.
    static float highCutFrequency (float v) noexcept;
    // 10^(12 v / 20): 0 to +12 dB.
    static float driveGain (float v) noexcept;
    // 10^((60 q - 60) / 20) with q the fast square root of v: -60 to 0 dB.
    static float levelGain (float v) noexcept;

private:
    static void setCutoffs (OnePoleFilter& left, OnePoleFilter& right, float hz) noexcept;
    void setFilterRates (float rate) noexcept;
    void restStatesIfNotFinite() noexcept;
    static float blockPeak (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    OnePoleFilter highCutLeft { OnePoleFilter::Form::lowPass };
    OnePoleFilter highCutRight { OnePoleFilter::Form::lowPass };
    OnePoleFilter lowCutLeft { OnePoleFilter::Form::highPass };
    OnePoleFilter lowCutRight { OnePoleFilter::Form::highPass };
    BlockRamp levelRamp;
    BlockRamp driveRamp;
    bool filtersActive = true;
    float blockLevel = 1.0f;
    float blockDrive = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_InProc)
};
