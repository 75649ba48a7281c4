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

    The engine runs it piece by piece: startPiece, then the piece's filters as a per-sample step
    (over the piece, or inside the ducker's loop).
*/
class Tavrel_PostFilterProc final : public VekFxProcessorBase
{
public:
    Tavrel_PostFilterProc() = default;

    void syncSampleRate() override;
    void initialise() override;
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void parameterChanged (const juce::String& parameterID, float value) override;

    // For each piece of numSamples samples (at most samplesToStepEnd()): whether the stage
    // filters it at all (if not, it passes untouched), with the cutoffs' glide when it does.
    bool startPiece (int numSamples) noexcept;
    // Samples until a glide of the filter under way ends a step, at most LinearGlide::stepSamples.
    int samplesToStepEnd() const noexcept;
    // The filters of the piece started last, one sample at a time.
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
