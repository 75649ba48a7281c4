#pragma once

#include "engine/EngineCurves.h"
#include "engine/LinearGlide.h"
#include "engine/VekFxProcessorBase.h"
#include "engine/VekSimpleDelayUnit.h"

/** The delay stage: runs the simple delay unit and wraps it with what every delay mode shares:
    the host tempo for tempo sync, a linear balance pan before or after the delay, a gain of 1 to
    10 and the output level (times a fixed 1.1), and the translation of parameter IDs into the
    unit's settings.

    The host tempo is read from the play head on every block; the pointer is never kept. The
    engine runs it in pieces: startBlock once per host block, then startPiece and processPiece
    for each piece. The gain, the pan and the output level glide sample by sample.
*/
class Tavrel_DelayModeMainProc final : public VekFxProcessorBase
{
public:
    Tavrel_DelayModeMainProc();

    void syncSampleRate() override;
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void reset() override;
    void parameterChanged (const juce::String& parameterID, float value) override;

    // Once per host block: the host tempo.
    void startBlock();
    // Samples until a glide of the delay unit ends a step, at most LinearGlide::stepSamples.
    int samplesToStepEnd() const noexcept { return simpleDelay.samplesToStepEnd(); }
    // The glides and gains of the next piece of numSamples samples (at most samplesToStepEnd()),
    // with the wet signal scaled by inputScale on its way into the delay and by outputScale on
    // its way out (the engine's halving and doubling). Both must be powers of two: folded into
    // the gains the stage applies anyway, they then change no result and cost no pass of their
    // own.
    void startPiece (int numSamples, float inputScale, float outputScale) noexcept;
    // The piece started last, in place.
    void processPiece (float* left, float* right, int numSamples) noexcept;

    // 20 (20^v - 1) / 19 dB: 0 at v = 0, +20 at v = 1.
    static double gainDecibels (float v) noexcept;
    // 10^(gainDecibels / 20): 1 at v = 0, 10 at v = 1.
    static float gainFor (float v) noexcept;

    static constexpr float outputTrim = 1.1f;

    // The output level's gain once its glide has settled: the level curve times the trim.
    static float outputLevelFor (float v) noexcept { return EngineCurves::levelCurve (v) * outputTrim; }

private:
    void setRampLengths() noexcept;
    void followHostTempo();
    // The unit setting an ID stands for, or -1.
    static int unitSettingFor (const juce::String& parameterID);

    LinearGlide gainRamp;
    LinearGlide outputLevelRamp;
    LinearGlide panRamp;
    // The glides' values for the piece under way, and the factors made of them.
    PieceValues gains, levels, pans;
    PieceValues inputLeft, inputRight, outputGains, panLeft, outputLevels;
    bool panBeforeDelay = false;
    int engineType = 0;
    int previousEngineType = -1;
    VekSimpleDelayUnit simpleDelay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_DelayModeMainProc)
};
