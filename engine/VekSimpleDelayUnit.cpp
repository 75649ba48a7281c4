#include "VekSimpleDelayUnit.h"

#include "engine/DelayTimeCurve.h"
#include "engine/EngineCurves.h"
#include "engine/EngineLimits.h"
#include "engine/FilterMath.h"
#include "engine/OnePoleKernel.h"
#include "engine/SimdFloat.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double feedbackRampSeconds = 0.0004;
    constexpr double crossFeedbackRampSeconds = 0.0004;
    constexpr double dipRampSeconds = 0.0007;
    constexpr double cutoffRampSeconds = 0.0004;
    constexpr float timeGlideCutoff = 1.0f;
    constexpr float lineSeconds = 20.0f;
    constexpr float pingPongInputGain = 0.707f;

    // Limits x to [low, high]; NaN gives low.
    template <typename Number>
    Number clampNanSafe (Number x, Number low, Number high) noexcept
    {
        const Number raised = x > low ? x : low;
        return raised < high ? raised : high;
    }

    // Limits each lane to [low, high]; NaN gives low.
    inline Float4 clamp (Float4 x, Float4 low, Float4 high) noexcept { return minOf (maxOf (x, low), high); }

    // Non-finite samples become 0: x - x is 0 only for finite x.
    inline float finiteOrZero (float x) noexcept { return (x - x) == 0.0f ? x : 0.0f; }
    inline Float4 finiteOrZero (Float4 x) noexcept { return (x - x) == 0.0f ? x : Float4 {}; }

    // A right time factor within 1.0001 of 1 rests at 1: the right time is then the left one.
    inline bool restsAtOne (float factor) noexcept { return ! (factor > 1.0001f); }

    // The ring positions a delay of d samples reads from: the sample whole (d) back and the one
    // before it, with the allpass coefficient 1 minus the fractional part of d. A whole number of
    // samples is read as the fraction 1 of the sample before: its coefficient of 0 passes the
    // older sample exactly, where a coefficient of 1 would put the allpass pole on the unit
    // circle and let a tone at half the rate ring for ever. A delay that is a float gives the
    // coefficient float arithmetic gives it: 1 minus its fraction, rounded once.
    struct Taps
    {
        int newer, older;
        float coefficient;
    };

    inline Taps tapsFor (double delaySamples, int writeAt, int lineLength) noexcept
    {
        const int truncated = (int) delaySamples;
        const int whole = (double) truncated == delaySamples ? truncated - 1 : truncated;
        const int n = writeAt - whole;
        const int newer = n < 0 ? n + lineLength : n;
        const int older = newer > 0 ? newer - 1 : newer - 1 + lineLength;
        return { newer, older, (float) (1.0 - (delaySamples - whole)) };
    }
}

VekSimpleDelayUnit::VekSimpleDelayUnit()
{
    timeGlide.setCutoff (timeGlideCutoff);
    offsetSmoother.setSampleRate (sampleRate, 0.5 / delayTimeRampSeconds);
    // The smoother's state starts at 0, towards its target 1; its first step starts from the
    // factor 1 all the same.
    offsetSmoother.stepStart = 1.0f;
    offsetSmoother.setExactTarget (1.0f);
    restingOffsetFactor = offsetSmoother.restingValue();
    setRampLengths();
    delayTimeRamp.setTarget (0.5f);
    feedbackRamp.setTarget (0.5f);
    lowCutRamp.setTarget (OnePoleFilter::highPassStartCutoff);
    highCutRamp.setTarget (OnePoleFilter::lowPassStartCutoff);
    allocateDelayLines();
    computeDelayTime();
}

//==============================================================================
float VekSimpleDelayUnit::delayTimeSeconds (int range, float value, bool sync, float bpm) noexcept
{
    if (! sync)
        return DelayTimeCurve::seconds (range, value);

    const float position = 21.0f - 21.0f * value;
    const int index = position < (float) numSyncDivisions ? (int) juce::jmax (0.0f, position) : numSyncDivisions;
    const float t = juce::jmin (index < numSyncDivisions ? syncNoteTable[index] / bpm : 0.0f, longestTime);
    return t < 0.03f ? 0.03f : t;
}

float VekSimpleDelayUnit::feedbackGainFor (float v) noexcept
{
    return std::pow (v, 0.7f) * 1.1f;
}

float VekSimpleDelayUnit::dipDepth (float t) noexcept
{
    return 0.99f - 0.59f * (t - 0.03f) / 3.17f;
}

Float4 VekSimpleDelayUnit::saturate (Float4 x) noexcept
{
    // Beyond |x| = 4.972 the approximant is at or above 1 and rises monotonically, so bounding the
    // input first changes no result and keeps x^6 finite; a NaN compares false and becomes -8.
    const Float4 bounded = clamp (x, float4 (-8.0f), float4 (8.0f));
    // A square below 1e-36 vanishes against 135135 anyway; raising the magnitude to 1e-18 first
    // changes no result and keeps the square out of the slow denormal range in near-silence.
    const Float4 raised = maxOf (magnitude (bounded), float4 (1.0e-18f));
    const Float4 s = raised * raised;
    const Float4 numerator = (((s + 378.0f) * s + 17325.0f) * s + 135135.0f) * bounded;
    const Float4 denominator = ((28.0f * s + 3150.0f) * s + 62370.0f) * s + 135135.0f;
    return clamp (numerator / denominator, float4 (-1.0f), float4 (1.0f));
}

//==============================================================================
void VekSimpleDelayUnit::setSampleRate (float newRate)
{
    if (! FilterMath::isUsableSampleRate (newRate) || newRate == sampleRate)
        return;

    sampleRate = newRate;
    allocateDelayLines();

    // A cutoff ramp still moving ends at its target: the filter takes that target, so nothing
    // set before the rate was known is lost.
    feedbackLowCut.cutoff = lowCutRamp.target;
    feedbackHighCut.cutoff = highCutRamp.target;
    feedbackLowCut.setSampleRate (newRate);
    feedbackHighCut.setSampleRate (newRate);

    timeGlide.setSampleRate (newRate);
    timeGlide.setCutoff (timeGlideCutoff);
    timeGlideTarget = 0.0f;
    timeGlideError = 0.0;
    readOffsets[0] = readOffsets[1] = 0.0;
    lastRestingKnown = false;

    setRampLengths();
    offsetSmoother.setSampleRate (newRate, 0.5 / delayTimeRampSeconds);
    restingOffsetFactor = offsetSmoother.restingValue();
}

void VekSimpleDelayUnit::setTempo (float bpm)
{
    tempo = bpm > 0.0f ? bpm : 120.0f;
    computeDelayTime();
}

void VekSimpleDelayUnit::clear()
{
    feedbackLowCut.clearState();
    feedbackHighCut.clearState();
    allpassState[0] = allpassState[1] = 0.0f;
    clearDelayLines();
}

// Writes every sample, so that the memory is really there before the audio thread touches it
// (a freshly allocated buffer may only be mapped on first write).
void VekSimpleDelayUnit::clearDelayLines() noexcept
{
    for (int channel = 0; channel < delayLines.getNumChannels(); ++channel)
        juce::FloatVectorOperations::clear (delayLines.getWritePointer (channel), delayLines.getNumSamples());
}

void VekSimpleDelayUnit::setParameter (int index, float value)
{
    if (! std::isfinite (value))
        return;

    switch (index)
    {
        case timeRangeSetting:
            timeRange = EngineCurves::wholePart (value);
            computeDelayTime();
            break;

        case delayTimeSetting:
            timeValue = value;
            computeDelayTime();
            break;

        case syncSetting:
            syncOn = value > 0.0f;
            computeDelayTime();
            break;

        case pingPongSetting:
            pingPongOn = value > 0.0f;
            break;

        case offsetSetting:
        {
            const float factor = 1.0f + 0.33f * EngineCurves::levelCurve (value);

            if (std::isfinite (factor))
            {
                if (restsAtOne (factor))
                    offsetSmoother.setExactTarget (1.0f);
                else
                    offsetSmoother.setTarget (factor);

                restingOffsetFactor = offsetSmoother.restingValue();
            }
            feedbackDip.setTarget (0.9f);
            break;
        }

        case feedbackSetting:      EngineCurves::setFiniteTarget (feedbackRamp, feedbackGainFor (value)); break;
        case crossFeedbackSetting: crossFeedbackRamp.setTarget (value); break;
        case lowCutSetting:        EngineCurves::setFiniteTarget (lowCutRamp, 20.0f + 3480.0f * EngineCurves::levelCurve (value)); break;
        case highCutSetting:       EngineCurves::setFiniteTarget (highCutRamp, 300.0f + 16700.0f * EngineCurves::levelCurve (value)); break;
        default: break;
    }
}

void VekSimpleDelayUnit::computeDelayTime() noexcept
{
    const float t = delayTimeSeconds (timeRange, timeValue, syncOn, tempo);

    if (t < 0.0f)
        return;

    delayTimeRamp.setTarget (t);
    feedbackDip.setTarget (dipDepth (t));
}

//==============================================================================
void VekSimpleDelayUnit::allocateDelayLines()
{
    constexpr double longestLine = lineSeconds * (double) EngineLimits::highestSampleRate;
    lineLength = (int) juce::jlimit (2.0, longestLine, std::floor ((double) (sampleRate * lineSeconds)));
    delayLines.setSize (2, lineLength + 1);
    clearDelayLines();
    // The first write lands on the extra last sample; the ring proper is 0 .. lineLength - 1.
    writePosition = lineLength;
    allpassState[0] = allpassState[1] = 0.0f;
}

void VekSimpleDelayUnit::setRampLengths() noexcept
{
    delayTimeRamp.setLength (LinearGlide::lengthFor (sampleRate, delayTimeRampSeconds));
    feedbackRamp.setLength (LinearGlide::lengthFor (sampleRate, feedbackRampSeconds));
    crossFeedbackRamp.setLength (LinearGlide::lengthFor (sampleRate, crossFeedbackRampSeconds));
    feedbackDip.setLength (LinearGlide::lengthFor (sampleRate, dipRampSeconds));
    lowCutRamp.setLength (LinearGlide::lengthFor (sampleRate, cutoffRampSeconds));
    highCutRamp.setLength (LinearGlide::lengthFor (sampleRate, cutoffRampSeconds));
}

void VekSimpleDelayUnit::restStatesIfNotFinite() noexcept
{
    OnePoleKernel::restIfNotFinite (feedbackLowCut);
    OnePoleKernel::restIfNotFinite (feedbackHighCut);
    FilterMath::restIfNotFinite (allpassState[0]);
    FilterMath::restIfNotFinite (allpassState[1]);

    if (! std::isfinite (timeGlideError))
        timeGlideError = 0.0;

    for (auto& offset : readOffsets)
        if (! std::isfinite (offset))
            offset = 0.0;
}

//==============================================================================
void VekSimpleDelayUnit::process (float* left, float* right, juce::AudioBuffer<float>&, bool, bool, int numSamples)
{
    for (int offset = 0, length = 0; offset < numSamples; offset += length)
    {
        length = juce::jmin (numSamples - offset, samplesToStepEnd());
        startPiece (length, Gains {});
        processPiece (left + offset, right + offset, length);
    }
}


void VekSimpleDelayUnit::processPiece (float* left, float* right, int numSamples) noexcept
{
    if (currentPiece.pingPong)
        processSamples<true> (left, right, numSamples);
    else
        processSamples<false> (left, right, numSamples);
}

void VekSimpleDelayUnit::startPiece (int numSamples, const Gains& gains) noexcept
{
    restStatesIfNotFinite();
    PieceSettings& piece = currentPiece;
    piece.gains = gains;
    piece.pingPong = pingPongOn;
    piece.time = delayTimeRamp.advanceWithinStep (numSamples);

    if (piece.time != timeGlideTarget)
    {
        timeGlideError = ((double) timeGlideTarget + timeGlideError) - (double) piece.time;
        timeGlideTarget = piece.time;
    }

    takeOffsetFactors (numSamples);
    piece.factorOffsets = factorOffsets.samples();
    piece.restingFactor = restingOffsetFactor;
    piece.resting = followRestingReads (piece.time, restingOffsetFactor, piece.pingPong);
    takeFeedbackGains (numSamples);
    advanceFeedbackFilters (numSamples);
    piece.dip = dips.samples();
    piece.feedback = feedbacks.samples();
    piece.ownFeedback = ownFeedbacks.samples();
    piece.crossFeedback = crossFeedbacks.samples();
    piece.steadyGains = piece.dip.isSteady() && piece.feedback.isSteady() && piece.ownFeedback.isSteady()
                     && piece.crossFeedback.isSteady() && gains.inputLeft.isSteady() && gains.inputRight.isSteady()
                     && gains.output.isSteady() && gains.panLeft.isSteady() && gains.panRight.isSteady()
                     && gains.level.isSteady();
}

void VekSimpleDelayUnit::takeFeedbackGains (int numSamples) noexcept
{
    takeDips (numSamples);
    feedbacks.take (feedbackRamp, numSamples);
    crossAmounts.take (crossFeedbackRamp, numSamples);
    ownFeedbacks.map (crossAmounts.samples(), numSamples, [] (float cross) { return 1.0f - cross; });
    // The cross term carries the feedback gain a second time.
    crossFeedbacks.combine (feedbacks.samples(), crossAmounts.samples(), numSamples,
                            [] (float feedback, float cross) { return feedback * cross; });
}

// The right time follows the left one times a factor that the smoother moves step by step, each
// step a straight line from the previous step's factor to its own, sample by sample. The factors
// are taken as their distances from where the factor comes to rest, worked out in double: all 0
// once it rests.
void VekSimpleDelayUnit::takeOffsetFactors (int numSamples) noexcept
{
    OnePoleSmoother& smoother = offsetSmoother;

    if (smoother.isResting() && smoother.valueAt (0) == restingOffsetFactor)
    {
        smoother.advance (numSamples);
        factorOffsets.set (0.0f);
        return;
    }

    const double originFromRest = (double) smoother.origin - (double) restingOffsetFactor;
    float* values = nullptr;

    for (int done = 0; done < numSamples;)
    {
        const int n = juce::jmin (numSamples - done, LinearGlide::stepSamples - smoother.phase);
        const double start = originFromRest + (double) smoother.stepStart;
        const double slope = smoother.stepSlope();
        const auto offsetAt = [&] (int samplesIntoStep) { return (float) (start + (double) samplesIntoStep * slope); };

        // Along a straight line the distances lie between its first and its last.
        if (values == nullptr && (offsetAt (smoother.phase) != 0.0f || offsetAt (smoother.phase + n - 1) != 0.0f))
        {
            values = factorOffsets.perSample();
            std::fill (values, values + done, 0.0f);
        }

        if (values != nullptr)
            for (int i = 0; i < n; ++i)
                values[done + i] = offsetAt (smoother.phase + i);

        smoother.advance (n);
        done += n;
    }

    if (values == nullptr)
        factorOffsets.set (0.0f);
}

// A dip runs down to its depth and, once there, straight back up to 1 over as long again.
void VekSimpleDelayUnit::takeDips (int numSamples) noexcept
{
    if (! feedbackDip.isMoving())
        feedbackDip.setTarget (1.0f);

    if (! feedbackDip.isMoving())
    {
        dips.set (feedbackDip.target);
        return;
    }

    float* values = dips.perSample();

    for (int done = 0; done < numSamples;)
    {
        if (! feedbackDip.isMoving())
            feedbackDip.setTarget (1.0f);

        const int n = feedbackDip.isMoving() ? juce::jmin (numSamples - done, feedbackDip.samplesLeft()) : numSamples - done;
        feedbackDip.fill (values + done, n);
        done += n;
    }
}

void VekSimpleDelayUnit::advanceFeedbackFilters (int numSamples) noexcept
{
    if (lowCutRamp.isMoving())
        feedbackLowCut.setCutoff (lowCutRamp.advanceWithinStep (numSamples));

    if (highCutRamp.isMoving())
        feedbackHighCut.setCutoff (highCutRamp.advanceWithinStep (numSamples));
}

template <bool pingPong>
void VekSimpleDelayUnit::processSamples (float* left, float* right, int numSamples) noexcept
{
    if (currentPiece.steadyGains)
        processRuns<pingPong, SteadyValue> (left, right, numSamples);
    else
        processRuns<pingPong, SampleValues> (left, right, numSamples);
}

template <bool pingPong, typename Values>
void VekSimpleDelayUnit::processRuns (float* left, float* right, int numSamples) noexcept
{
    const PieceSettings& piece = currentPiece;
    // Every read reaches at least shortestTime back (a whole-number delay's newer tap one sample
    // less), so a run of samples shorter than that never reads what the same run writes: each
    // step below can then go over the whole run. Runs also end where the write position wraps,
    // so each one writes consecutive samples.
    const int longestRun = juce::jlimit (1, maxRunLength, juce::jmin ((int) (shortestTime * sampleRate) - 1, lineLength - 2));
    // Once the glide has arrived and the right factor rests, every sample of the piece has the
    // same delays: the reads are then consecutive samples from positions worked out once per run
    // (and runs also end where a read position wraps). Otherwise each sample's taps are found.
    const bool steady = timeGlideError == 0.0 && readOffsets[0] == 0.0 && readOffsets[1] == 0.0
                     && piece.factorOffsets.isSteady();

    for (int done = 0; done < numSamples;)
    {
        Run run;
        int n = juce::jmin (longestRun, numSamples - done, juce::jmax (1, lineLength - writePosition));

        if (steady)
        {
            const auto taps = steadyTapsAt (piece.resting.delays);
            n = juce::jmin (n, taps.samplesBeforeWrap);
            readAndFilter<pingPong, Values> (taps, run, n, done, piece);
        }
        else
        {
            findTaps<pingPong> (run, n, done, piece);
            readAndFilter<pingPong, Values> (GatheredTaps { delayLines.getReadPointer (0), delayLines.getReadPointer (1), run }, run, n, done, piece);
        }

        saturateFeedback<Values> (run, n, done, piece);
        writeLines<pingPong, Values> (run, left + done, right + done, n, done, piece.gains);
        writePosition = writePosition + n >= lineLength ? 0 : writePosition + n;
        done += n;
    }
}

// Where the reads rest once the time has arrived at `time` and the right factor rests at
// `factor`.
VekSimpleDelayUnit::RestingReads VekSimpleDelayUnit::restingReads (float time, float factor, bool pingPong) const noexcept
{
    const float timeL = clampNanSafe (time, shortestTime, longestTime);
    const float timeR = pingPong ? 2.0f * timeL : clampNanSafe (time * factor, shortestTime, longestTime);
    const float longestDelay = (float) (lineLength - 2);
    const double exactTimeR = pingPong ? 2.0 * timeL : clampNanSafe ((double) time * factor, (double) shortestTime, (double) longestTime);
    return { { juce::jmin (timeL * sampleRate, longestDelay), juce::jmin (timeR * sampleRate, longestDelay) },
             timeL, exactTimeR, time, factor, pingPong };
}

// Where the reads rest for a time and a factor. A read rests at its time times the rate rounded to
// a float; where a new resting read's rounding differs from the last one's, the read's offset
// takes up the difference. A switch of ping-pong moves the right read at once.
const VekSimpleDelayUnit::RestingReads& VekSimpleDelayUnit::followRestingReads (float time, float factor, bool pingPong) noexcept
{
    if (lastRestingKnown && time == lastResting.time && factor == lastResting.factor && pingPong == lastResting.pingPong)
        return lastResting;

    const RestingReads resting = restingReads (time, factor, pingPong);
    const auto rounding = [rate = (double) sampleRate] (float delay, double seconds) { return (double) delay - seconds * rate; };

    if (lastRestingKnown)
    {
        readOffsets[0] += rounding (lastResting.delays.left, lastResting.timeL) - rounding (resting.delays.left, resting.timeL);

        if (resting.pingPong == lastResting.pingPong)
            readOffsets[1] += rounding (lastResting.delays.right, lastResting.timeR) - rounding (resting.delays.right, resting.timeR);
        else
            readOffsets[1] = 0.0;
    }

    lastResting = resting;
    lastRestingKnown = true;
    return lastResting;
}

// The whole delay and the allpass coefficient of every sample of a run whose delays move. The
// left time glides towards the piece's time with a 1 Hz one-pole, in closed form: with
// e = state - target, each sample gives target + (1 - g) e and multiplies e by 1 - 2g; the right
// time is the left one times the factor (twice it in ping-pong). Each delay is taken in double as
// its distance from its resting delay (with the read's offset, which dies away at the glide's
// pace), so it moves on by far less than a float step of the delay and arrives at the resting
// delay exactly.
template <bool pingPong>
void VekSimpleDelayUnit::findTaps (Run& run, int numSamples, int offset, const PieceSettings& piece) noexcept
{
    const double rate = sampleRate;
    const double shortest = shortestTime, longest = longestTime;
    const double shortestDelay = shortestTime * sampleRate, longestDelay = lineLength - 2;
    const double target = piece.time, restingFactor = piece.restingFactor;
    const RestingReads& resting = piece.resting;
    const double keep = 1.0 - (double) timeGlide.coefficient;
    const double decay = 1.0 - 2.0 * (double) timeGlide.coefficient;
    double error = timeGlideError;
    double offsetL = readOffsets[0], offsetR = readOffsets[1];

    for (int i = 0; i < numSamples; ++i)
    {
        const double glided = target + keep * error;
        const double timeL = clampNanSafe (glided, shortest, longest);
        const double factor = restingFactor + (double) piece.factorOffsets.at (offset + i);
        const double timeR = pingPong ? 2.0 * timeL : clampNanSafe (glided * factor, shortest, longest);
        const double delayL = resting.delays.left + (timeL - resting.timeL) * rate + offsetL;
        const double delayR = resting.delays.right + (timeR - resting.timeR) * rate + offsetR;
        const auto left = tapsFor (clampNanSafe (delayL, shortestDelay, longestDelay), writePosition + i, lineLength);
        const auto right = tapsFor (clampNanSafe (delayR, shortestDelay, longestDelay), writePosition + i, lineLength);
        error *= decay;
        offsetL *= decay;
        offsetR *= decay;

        run.newerL[i] = left.newer;
        run.olderL[i] = left.older;
        run.newerR[i] = right.newer;
        run.olderR[i] = right.older;
        run.coefficients[2 * i] = left.coefficient;
        run.coefficients[2 * i + 1] = right.coefficient;
    }

    // Far below a float step of any delay time, and far below a sample: arrived.
    constexpr double settledSeconds = 1.0e-15, settledSamples = 1.0e-9;
    timeGlideError = std::abs (error) < settledSeconds ? 0.0 : error;
    readOffsets[0] = std::abs (offsetL) < settledSamples ? 0.0 : offsetL;
    readOffsets[1] = std::abs (offsetR) < settledSamples ? 0.0 : offsetR;
}

// With steady delays the four read positions move on with the write position: consecutive
// samples up to the first end of the ring.
VekSimpleDelayUnit::SteadyTaps VekSimpleDelayUnit::steadyTapsAt (const SteadyDelays& delays) const noexcept
{
    const Taps left = tapsFor (delays.left, writePosition, lineLength);
    const Taps right = tapsFor (delays.right, writePosition, lineLength);
    const float* lineL = delayLines.getReadPointer (0);
    const float* lineR = delayLines.getReadPointer (1);
    const int nearestEnd = juce::jmax (left.newer, left.older, right.newer, right.older);

    return { lineL + left.newer, lineL + left.older, lineR + right.newer, lineR + right.older,
             stereoFloat (left.coefficient, right.coefficient), lineLength - nearestEnd };
}

// The allpass reads, then the feedback path up to the saturator: gain, dip, low cut, high cut.
template <bool pingPong, typename Values, typename TapSource>
void VekSimpleDelayUnit::readAndFilter (const TapSource& taps, Run& run, int numSamples, int offset, const PieceSettings& piece) noexcept
{
    const StereoFloat bias = stereoFloat (denormalBias);
    const Values feedback { piece.feedback }, dip { piece.dip };
    const auto lowCut = OnePoleKernel::forStereo (feedbackLowCut);
    const auto highCut = OnePoleKernel::forStereo (feedbackHighCut);
    StereoFloat lowCutState = stereoFloat (feedbackLowCut.state[0], feedbackLowCut.state[1]);
    StereoFloat highCutState = stereoFloat (feedbackHighCut.state[0], feedbackHighCut.state[1]);
    // The previous allpass outputs; the stored states carry the bias on top of them.
    StereoFloat previous = stereoFloat (allpassState[0], allpassState[1]) - bias;
    StereoFloat previousNewer = taps.olderBeforeRun();

    for (int i = 0; i < numSamples; ++i)
    {
        const StereoFloat c = taps.coefficient (i);
        const StereoFloat newer = taps.newer (i);
        const StereoFloat wet = (c * newer + taps.older (i, previousNewer) - c * bias) - c * previous;
        previousNewer = newer;
        previous = wet;
        storeStereo (run.wet + 2 * i, wet);

        StereoFloat sent = wet * stereoFloat (feedback.at (offset + i)) * stereoFloat (dip.at (offset + i));

        if constexpr (pingPong)
            sent = stereoFloat (sent[1]);

        storeStereo (run.feedback + 2 * i, highCut.lowPass (lowCut.highPass (sent, lowCutState), highCutState));
    }

    allpassState[0] = previous[0] + denormalBias;
    allpassState[1] = previous[1] + denormalBias;
    feedbackLowCut.state[0] = lowCutState[0];
    feedbackLowCut.state[1] = lowCutState[1];
    feedbackHighCut.state[0] = highCutState[0];
    feedbackHighCut.state[1] = highCutState[1];
}

// The saturated feedback of the own and the other channel, two stereo samples at a time (the
// padding sample of an odd run takes the gains of the one before it).
template <typename Values>
void VekSimpleDelayUnit::saturateFeedback (Run& run, int numSamples, int offset, const PieceSettings& piece) noexcept
{
    const int padded = 2 * numSamples + (numSamples & 1) * 2;
    std::fill (run.feedback + 2 * numSamples, run.feedback + padded, 0.0f);

    const Values own { piece.ownFeedback }, cross { piece.crossFeedback };

    for (int i = 0; i < padded; i += 4)
    {
        const int first = offset + i / 2;
        const int second = i + 2 < 2 * numSamples ? first + 1 : first;
        const Float4 saturated = saturate (loadFloat4 (run.feedback + i));
        storeFloat4 (run.feedback + i, own.pairOf (first, second) * saturated + cross.pairOf (first, second) * swapPairs (saturated));
    }
}

// Input plus feedback into the lines at the write position (a non-finite sum is written as 0),
// the wet signal out.
template <bool pingPong, typename Values>
void VekSimpleDelayUnit::writeLines (const Run& run, float* left, float* right, int numSamples, int offset, const Gains& gains) noexcept
{
    float* const toLeft = delayLines.getWritePointer (0, writePosition);
    float* const toRight = delayLines.getWritePointer (1, writePosition);
    const Values inputLeft { gains.inputLeft }, inputRight { gains.inputRight }, output { gains.output };
    const Values panLeft { gains.panLeft }, panRight { gains.panRight }, level { gains.level };
    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        const int k = offset + i;
        const Float4 feedback1 = loadFloat4 (run.feedback + 2 * i), feedback2 = loadFloat4 (run.feedback + 2 * i + 4);
        const Float4 wet1 = loadFloat4 (run.wet + 2 * i), wet2 = loadFloat4 (run.wet + 2 * i + 4);
        const Float4 l = loadFloat4 (left + i) * inputLeft.at4 (k), r = loadFloat4 (right + i) * inputRight.at4 (k);
        const Float4 inputL = pingPong ? pingPongInputGain * (l + r) : l;
        const Float4 inputR = pingPong ? inputL : r;
        const Float4 outputGain = output.at4 (k), levelGain = level.at4 (k);
        storeFloat4 (toLeft + i, finiteOrZero (inputL + leftsOfPairs (feedback1, feedback2)));
        storeFloat4 (toRight + i, finiteOrZero (inputR + rightsOfPairs (feedback1, feedback2)));
        storeFloat4 (left + i, ((leftsOfPairs (wet1, wet2) * outputGain) * panLeft.at4 (k)) * levelGain);
        storeFloat4 (right + i, ((rightsOfPairs (wet1, wet2) * outputGain) * panRight.at4 (k)) * levelGain);
    }

    for (; i < numSamples; ++i)
    {
        const int k = offset + i;
        const float l = left[i] * inputLeft.at (k), r = right[i] * inputRight.at (k);
        const float inputL = pingPong ? pingPongInputGain * (l + r) : l;
        const float inputR = pingPong ? inputL : r;
        toLeft[i] = finiteOrZero (inputL + run.feedback[2 * i]);
        toRight[i] = finiteOrZero (inputR + run.feedback[2 * i + 1]);
        left[i] = ((run.wet[2 * i] * output.at (k)) * panLeft.at (k)) * level.at (k);
        right[i] = ((run.wet[2 * i + 1] * output.at (k)) * panRight.at (k)) * level.at (k);
    }
}
