#pragma once

#include "engine/OnePoleKernel.h"
#include "engine/PostFilterProcBase.h"
#include "engine/VekFxProcessorBase.h"

#include <array>
#include <memory>

class PostFilterHpLpUnit;

/** The post-filter stage: holds the four post-filter units (HP/LP, three-band EQ,
    state-variable filter, tilt) and, while switched on, runs the HP/LP unit on the wet block.

    The other three units follow the sample rate and take their settings, but no block reaches
    them. While off, the block passes bit for bit and the HP/LP unit keeps its states and ramps.
*/
class Tavrel_PostFilterProc final : public VekFxProcessorBase
{
public:
    Tavrel_PostFilterProc() = default;

    void syncSampleRate() override;
    void initialise() override;
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void processStage (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, juce::AudioBuffer<float>& modulation,
                       bool* sourceOneOn, bool* sourceTwoOn, int numSamples) override;
    void parameterChanged (const juce::String& parameterID, float value) override;

    // processStage in two halves, for a caller that runs the filters in its own per-sample loop:
    // whether the stage filters this block at all (if not, the block passes untouched), then the
    // block's filters as a per-sample step.
    bool startBlock (int numSamples) noexcept;
    LowCutThenHighCutStep filterStep() noexcept;

    enum UnitIndex { hpLpUnit = 0, threeBandUnit = 1, svfUnit = 2, tiltUnit = 3, numUnits = 4 };

private:
    bool postFilterOn = false;
    int filterType = 0;
    // Destroyed in reverse order: tilt, state-variable, three-band, HP/LP.
    std::array<std::unique_ptr<PostFilterProcBase>, numUnits> filterUnits;
    PostFilterHpLpUnit* hpLp = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_PostFilterProc)
};
