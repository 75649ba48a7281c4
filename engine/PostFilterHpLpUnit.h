#pragma once

#include "engine/LinearGlide.h"
#include "engine/OnePoleKernel.h"
#include "engine/PostFilterProcBase.h"

/** The HP/LP post filter: a one-pole high-pass low cut followed by a one-pole low-pass high cut
    on each channel. Cutoffs glide in time, one value per 512-sample step of their glide (the
    value the step ends on, as with 512-sample blocks), so a piece lies within one step.
*/
class PostFilterHpLpUnit final : public PostFilterProcBase
{
public:
    PostFilterHpLpUnit();

    void process (float* left, float* right, juce::AudioBuffer<float>& modulation,
                  bool sourceOneOn, bool sourceTwoOn, int numSamples) override;
    void setSampleRate (float newRate) override;

    // process in two halves, as the post-filter stage runs it: the cutoffs moved on by a piece of
    // numSamples samples (at most samplesToStepEnd()), then the piece's filters one sample at a
    // time.
    void startPiece (int numSamples) noexcept;
    // Samples until a cutoff's glide ends a step, at most LinearGlide::stepSamples.
    int samplesToStepEnd() const noexcept;
    LowCutThenHighCutStep filterStep() noexcept;
    void setParameter (int index, float value) override;

    enum Setting { lowCutSetting = 0, highCutSetting = 1 };

    // 20 + 3780 (20^v - 1) / 19 Hz.
    static float lowCutFrequency (float v) noexcept;
    // 300 + 16700 (20^v - 1) / 19 Hz.
    static float highCutFrequency (float v) noexcept;

    static constexpr double cutoffRampSeconds = 0.0005;

private:
    void advanceCutoffs (int numSamples) noexcept;
    void restStatesIfNotFinite() noexcept;

    OnePoleFilter lowCutLeft { OnePoleFilter::Form::highPass };
    OnePoleFilter lowCutRight { OnePoleFilter::Form::highPass };
    OnePoleFilter highCutLeft { OnePoleFilter::Form::lowPass };
    OnePoleFilter highCutRight { OnePoleFilter::Form::lowPass };
    LinearGlide lowCutRamp;
    LinearGlide highCutRamp;

    JUCE_LEAK_DETECTOR (PostFilterHpLpUnit)
};
