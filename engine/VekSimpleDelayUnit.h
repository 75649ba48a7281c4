#pragma once

#include "engine/DelayTimeCurve.h"
#include "engine/LinearGlide.h"
#include "engine/OnePoleSmoother.h"
#include "engine/SimdFloat.h"
#include "engine/Tavrel_DelayModeBase.h"

/** The stereo delay: two 20-second lines read through a first-order allpass interpolator, with a
    1 Hz glide of the delay time, a right-channel time offset, ping-pong, feedback through a low
    cut, a high cut and a [7/6] Pade tanh saturator, cross-feedback, and a short dip of the
    feedback gain whenever the delay time or the offset changes. A delay of a whole number of
    samples is read exactly, so no state of the interpolator rings on after the sound has gone.

    Works in place and leaves the wet signal only. Settings glide in time, piece by piece: the
    feedback gains and the offset sample by sample, the cutoffs and the delay time once per
    512-sample step of their glides (the time then through the 1 Hz glide, sample by sample), so
    a glide sounds as it does with 512-sample blocks, however the host cuts its blocks. The time
    glide runs in double precision so that it settles exactly on its target, and while a delay
    moves its reads are worked out in double, so that they move on smoothly and end exactly where
    a resting delay reads. No setting, time or input can make it read or write outside its lines,
    and it never writes a non-finite sample into them.
*/
class VekSimpleDelayUnit final : public Tavrel_DelayModeBase
{
public:
    VekSimpleDelayUnit();

    void process (float* left, float* right, juce::AudioBuffer<float>& modulation,
                  bool sourceOneOn, bool sourceTwoOn, int numSamples) override;
    void setSampleRate (float newRate) override;
    void setTempo (float bpm) override;
    void clear() override;
    void setParameter (int index, float value) override;

    // Gains applied in the unit's own passes, so that the owner needs no passes of its own for
    // them: each channel's input is scaled on its way into the lines, and the wet signal on its
    // way out by the output gain, then the channel's pan factor, then the output level, in that
    // order (three multiplications, as an owner applying them one after another would). Each
    // has a value per sample of the piece.
    struct Gains
    {
        SampleValues inputLeft = SampleValues::unity(), inputRight = SampleValues::unity();
        SampleValues output = SampleValues::unity();
        SampleValues panLeft = SampleValues::unity(), panRight = SampleValues::unity();
        SampleValues level = SampleValues::unity();
    };

    // process in two halves, as the delay stage runs it: the piece's settings, with every glide
    // moved on by the piece's numSamples samples (at most samplesToStepEnd()), then its samples,
    // in place. The gains' values must last until then.
    void startPiece (int numSamples, const Gains& gains) noexcept;
    void processPiece (float* left, float* right, int numSamples) noexcept;
    // Samples until the glide of the delay time or of a feedback cutoff ends a step, at most
    // LinearGlide::stepSamples: these keep one value per step, the value it ends on (as with
    // 512-sample blocks), so a piece lies within one step.
    int samplesToStepEnd() const noexcept
    {
        return juce::jmin (delayTimeRamp.samplesToStepEnd(), lowCutRamp.samplesToStepEnd(), highCutRamp.samplesToStepEnd());
    }

    // Turns range, value, sync and tempo into new targets of the delay time and the feedback dip.
    void computeDelayTime() noexcept;

    enum Setting
    {
        timeRangeSetting = 0,
        delayTimeSetting = 1,
        syncSetting = 4,
        pingPongSetting = 5,
        offsetSetting = 6,
        feedbackSetting = 7,
        crossFeedbackSetting = 10,
        lowCutSetting = 11,
        highCutSetting = 12
    };

    // Delay time in seconds: one of the three ranges (0 short, 1 medium, 2 long), or a note value
    // of the tempo when synced (clamped to 30 ms .. 4 s); -1 for an unknown range.
    static float delayTimeSeconds (int range, float value, bool sync, float bpm) noexcept;
    // The depth the feedback gain dips to when the delay time becomes t.
    static float dipDepth (float t) noexcept;
    // 1.1 v^0.7: the feedback gain of a setting, 0 to 1.1.
    static float feedbackGainFor (float v) noexcept;
    // The [7/6] Pade approximant of tanh, limited to -1 .. 1, on four samples at once; any input
    // gives a result within -1 .. 1.
    static Float4 saturate (Float4 x) noexcept;

    static constexpr int numSyncDivisions = 22;
    // 60 x the length in beats; the time is the entry divided by the tempo.
    static constexpr float syncNoteTable[numSyncDivisions] = {
        240.0f, 180.0f, 159.84f, 120.0f, 90.0f, 79.92f, 60.0f, 45.0f, 39.96f, 30.0f, 22.5f,
        19.98f, 15.0f, 11.25f, 9.99f, 7.5f, 5.625f, 4.995f, 3.75f, 2.8125f, 2.4975f, 1.875f
    };

    static constexpr float shortestTime = 0.003f;
    static constexpr float longestTime = DelayTimeCurve::longestSeconds;

private:
    // Delays in samples, left and right.
    struct SteadyDelays
    {
        float left, right;
    };

    // Where the reads rest once the time glide has arrived at `time` and the right factor rests
    // at `factor`: the delays (in float, as the steady reads take them) and the times in seconds
    // they stand for.
    struct RestingReads
    {
        SteadyDelays delays;
        double timeL, timeR;
        float time, factor;
        bool pingPong;
    };

    // What the per-sample loop needs of one piece, worked out once before it.
    struct PieceSettings
    {
        float time;
        // The right time factor of each sample as its distance from restingFactor, where it
        // comes to rest (all 0 once it rests).
        SampleValues factorOffsets;
        float restingFactor;
        // Where the reads rest with the piece's time and the factor's resting value.
        RestingReads resting;
        SampleValues feedback, dip;
        SampleValues ownFeedback, crossFeedback;
        bool pingPong;
        Gains gains;
        // No gain glides: the loops take each gain's one value (SteadyValue).
        bool steadyGains;
    };

    void allocateDelayLines();
    void clearDelayLines() noexcept;
    void setRampLengths() noexcept;
    void restStatesIfNotFinite() noexcept;
    void advanceFeedbackFilters (int numSamples) noexcept;
    void takeFeedbackGains (int numSamples) noexcept;
    void takeDips (int numSamples) noexcept;
    void takeOffsetFactors (int numSamples) noexcept;

    // A multiple of four: the steps below work on four samples at a time.
    static constexpr int maxRunLength = 128;

    // A run of samples worked through step by step (see processSamples); pairs are left, right.
    struct Run
    {
        alignas (16) int newerL[maxRunLength], olderL[maxRunLength];  // where the left line is read
        alignas (16) int newerR[maxRunLength], olderR[maxRunLength];  // where the right line is read
        alignas (16) float coefficients[2 * maxRunLength];   // allpass coefficient pairs
        alignas (16) float wet[2 * maxRunLength];            // allpass output pairs
        // Band-limited feedback pairs, then what they add to the lines.
        alignas (16) float feedback[2 * maxRunLength];
    };

    // The read positions and coefficients of a run whose times move, one per sample.
    struct GatheredTaps
    {
        const float* lineL;
        const float* lineR;
        const Run& run;

        StereoFloat newer (int i) const noexcept { return stereoFloat (lineL[run.newerL[i]], lineR[run.newerR[i]]); }
        StereoFloat olderBeforeRun() const noexcept { return stereoFloat (0.0f); }
        StereoFloat older (int i, StereoFloat) const noexcept { return stereoFloat (lineL[run.olderL[i]], lineR[run.olderR[i]]); }
        StereoFloat coefficient (int i) const noexcept { return loadStereo (run.coefficients + 2 * i); }
    };

    // The reads of a run whose times stay put: consecutive samples, one coefficient pair. The
    // run ends before any read position wraps, so each older sample is the newer sample of the
    // step before (the first one is the sample before the run's first newer one).
    struct SteadyTaps
    {
        const float* newerL;
        const float* olderL;
        const float* newerR;
        const float* olderR;
        StereoFloat coefficients;
        int samplesBeforeWrap;

        StereoFloat newer (int i) const noexcept { return stereoFloat (newerL[i], newerR[i]); }
        StereoFloat olderBeforeRun() const noexcept { return stereoFloat (olderL[0], olderR[0]); }
        StereoFloat older (int, StereoFloat previousNewer) const noexcept { return previousNewer; }
        StereoFloat coefficient (int) const noexcept { return coefficients; }
    };

    template <bool pingPong>
    void processSamples (float* left, float* right, int numSamples) noexcept;
    // Values: SteadyValue or SampleValues, as the piece's gains rest or glide.
    template <bool pingPong, typename Values>
    void processRuns (float* left, float* right, int numSamples) noexcept;
    RestingReads restingReads (float time, float factor, bool pingPong) const noexcept;
    const RestingReads& followRestingReads (float time, float factor, bool pingPong) noexcept;
    template <bool pingPong>
    void findTaps (Run& run, int numSamples, int offset, const PieceSettings& piece) noexcept;
    SteadyTaps steadyTapsAt (const SteadyDelays& delays) const noexcept;
    template <bool pingPong, typename Values, typename TapSource>
    void readAndFilter (const TapSource& taps, Run& run, int numSamples, int offset, const PieceSettings& piece) noexcept;
    template <typename Values>
    void saturateFeedback (Run& run, int numSamples, int offset, const PieceSettings& piece) noexcept;
    template <bool pingPong, typename Values>
    void writeLines (const Run& run, float* left, float* right, int numSamples, int offset, const Gains& gains) noexcept;

    // The piece started last.
    PieceSettings currentPiece {};

    // The right-channel time factor, moved on by each piece, one step per 512 samples; its pole
    // sits at 0.5 / delayTimeRampSeconds Hz. A factor within 1.0001 of 1 rests at 1 exactly.
    OnePoleSmoother offsetSmoother { 1.0f };
    // Where the factor comes to rest, worked out whenever its target or rate changes.
    float restingOffsetFactor = 1.0f;
    // The factors' distances from restingOffsetFactor for the piece under way.
    PieceValues factorOffsets;
    LinearGlide delayTimeRamp;
    LinearGlide feedbackRamp;
    LinearGlide crossFeedbackRamp;
    LinearGlide feedbackDip;
    LinearGlide lowCutRamp;
    LinearGlide highCutRamp;
    // The feedback gains' values for the piece under way.
    PieceValues feedbacks, dips, crossAmounts, ownFeedbacks, crossFeedbacks;
    double delayTimeRampSeconds = 0.0008;
    int timeRange = 1;
    bool syncOn = false;
    bool pingPongOn = false;
    float timeValue = 0.5f;
    // The glide's state as its distance from the target, in double: kept apart from the target
    // so that it keeps shrinking to 0 instead of stalling a few rounding steps short.
    float timeGlideTarget = 0.0f;
    double timeGlideError = 0.0;
    // The reads' offsets in samples, left and right, from where the glides put them. A resting
    // delay is its time times the rate rounded to a float; when a new time or factor moves it,
    // the rounding changes by up to a quarter of a sample (at 768 kHz and 3.2 s), which the
    // glides do not move: the offsets take that change up and let it die away with the time
    // glide, so that no read jumps.
    double readOffsets[2] = { 0.0, 0.0 };
    RestingReads lastResting {};
    bool lastRestingKnown = false;
    float allpassState[2] = { 0.0f, 0.0f };
    int lineLength = 0;
    // Both lines are written at the same position.
    int writePosition = 0;

    JUCE_LEAK_DETECTOR (VekSimpleDelayUnit)
};
