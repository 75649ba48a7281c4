#pragma once

#include "engine/LinearGlide.h"
#include "engine/OnePoleKernel.h"
#include "engine/VekFxProcessorBase.h"

#include <array>

/** The first stage of the wet path: a one-pole low cut, a one-pole high cut, the drive gain and
    the input level.

    A block whose largest magnitude is at or below 1.8e-6 counts as silent. It passes untouched
    once the filters' tails have died away to that level too (their states then go to 0); until
    then it is filtered like any other, so no tail is cut at a block edge and the sound does not
    depend on the host's block size. Cutoffs apply from the next block on; the two gains glide
    sample by sample. A 512-sample step of a gain's glide that starts with the filters at rest
    and whose samples are all silent counts twice, however the host cuts its blocks: so glides
    run twice as fast through silence, and reach the sound that follows with the same value.

    The engine runs it in two halves: startBlock once per host block, then, piece by piece, the
    filters and gains as a per-sample step (over the piece, or inside the lo-fi unit's loop).
    Pieces end where a step of a moving glide ends (samplesToStepEnd).
*/
class Tavrel_InProc final : public VekFxProcessorBase
{
public:
    Tavrel_InProc() = default;

    void syncSampleRate() override;
    void initialise() override;
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void parameterChanged (const juce::String& parameterID, float value) override;

    // Once per host block of numSamples samples, given the largest magnitude of the whole block
    // (both channels): the silence test. False when the block is silent and the filters are at
    // rest: the block then passes untouched.
    bool startBlock (float peak, int numSamples) noexcept;
    // The gains of the next piece of a block that is filtered, given the piece's largest
    // magnitude; at most samplesToStepEnd() samples.
    void startPiece (int numSamples, float peak) noexcept;
    // Samples until a step of a moving gain glide ends, at most LinearGlide::stepSamples.
    int samplesToStepEnd() const noexcept;
    // The filters and gains of the piece started last, one sample at a time.
    LowCutThenHighCutStep filterStep() noexcept;

    static constexpr float silenceThreshold = 1.8e-6f;
    static constexpr double gainRampSeconds = 0.0004;

    // 20 * 150^v Hz.
    static float lowCutFrequency (float v) noexcept;
    // 100 * 180^v Hz.
    static float highCutFrequency (float v) noexcept;
    // 12 v dB: 0 to +12 dB.
    static double driveDecibels (float v) noexcept;
    // 10^(driveDecibels / 20).
    static float driveGain (float v) noexcept;
    // 60 q - 60 dB with q the fast square root of v: -60 to 0 dB.
    static double levelDecibels (float v) noexcept;
    // 10^(levelDecibels / 20).
    static float levelGain (float v) noexcept;

private:
    static void setCutoffs (OnePoleFilter& left, OnePoleFilter& right, float hz) noexcept;
    std::array<OnePoleFilter*, 4> filters() noexcept;
    void setFilterRates (float rate) noexcept;
    void restStatesIfNotFinite() noexcept;
    bool filtersAtRest() noexcept;
    void clearFilterStates() noexcept;

    // A gain's glide, and whether the step under way has so far been silent from a start with
    // the filters at rest.
    struct GainGlide
    {
        LinearGlide glide;
        PieceValues gains;
        bool quietStep = false;
    };

    std::array<GainGlide*, 2> gainGlides() noexcept;
    void passQuietly (GainGlide& gain, int numSamples) noexcept;
    void takeGains (GainGlide& gain, int numSamples, bool silent) noexcept;

    OnePoleFilter highCutLeft { OnePoleFilter::Form::lowPass };
    OnePoleFilter highCutRight { OnePoleFilter::Form::lowPass };
    OnePoleFilter lowCutLeft { OnePoleFilter::Form::highPass };
    OnePoleFilter lowCutRight { OnePoleFilter::Form::highPass };
    GainGlide level;
    GainGlide drive;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_InProc)
};
