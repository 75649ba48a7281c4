#include "Tavrel_MainEngine.h"

#include "engine/EngineCurves.h"
#include "engine/EngineLimits.h"
#include "engine/FilterMath.h"
#include "engine/SimdFloat.h"
#include "engine/Tavrel_DelayModeMainProc.h"
#include "engine/Tavrel_InProc.h"
#include "engine/Tavrel_PostFilterProc.h"
#include "engine/VectorOps.h"

#include <cmath>
#include <iterator>

static_assert (EngineLimits::maxBlockSamples >= LinearGlide::stepSamples, "the work buffers hold a whole piece");

namespace
{
    // Every ID that the engine or one of its stages acts on. The modulation amounts and
    // "output_bypass" are accepted without effect, so they need no slot.
    const char* const handledIds[] = {
        "input_hp", "input_lp", "input_drive", "input_level",
        "delay_enginetype", "delayshared_feedback", "delayshared_xfeedback", "delayshared_fbhp", "delayshared_fblp",
        "simple_timerange", "simple_delaytime", "simple_timesync", "simple_timepingpong", "simple_timeoffset",
        "delaymain_pan", "delaymain_panlocation", "delaymain_out", "delaymain_gain",
        "postfilter_onoff", "postfilter_filtertype", "postfilter_hplp_locut", "postfilter_hplp_hicut",
        "postfilter_threeband_lowgain", "postfilter_threeband_lowfreq", "postfilter_threeband_midgain",
        "postfilter_threeband_midfreq", "postfilter_threeband_highgain", "postfilter_threeband_highfreq",
        "postfilter_svf_cf", "postfilter_svf_cfmod1", "postfilter_svf_cfmod2", "postfilter_svf_reso",
        "postfilter_svf_morph", "postfilter_tilt_tilt", "postfilter_tilt_crossfreq",
        "lofi_onoff", "lofi_prepost", "lofi_bitreduce", "lofi_downsamp",
        "ducker_onoff", "ducker_source", "ducker_sens", "ducker_attack", "ducker_release",
        "output_dry", "output_wet", "output_limit",
    };

    float unitRange (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }
}

juce::StringArray Tavrel_MainEngine::handledParameterIds()
{
    return juce::StringArray (handledIds, (int) std::size (handledIds));
}

Tavrel_MainEngine::Tavrel_MainEngine()
    : handover (handledParameterIds())
{
}

Tavrel_MainEngine::~Tavrel_MainEngine()
{
    stopTimer();
}

int Tavrel_MainEngine::lofiBitsFor (float v) noexcept
{
    return (int) (14.0f * (1.0f - std::sqrt (unitRange (v))) + 2.0f);
}

float Tavrel_MainEngine::lofiHoldFor (float v) noexcept
{
    return std::pow (unitRange (v), 0.4f);
}

float Tavrel_MainEngine::duckerAttackMsFor (float v) noexcept
{
    return 3.0f + 497.0f * EngineCurves::levelCurve (unitRange (v));
}

float Tavrel_MainEngine::duckerReleaseMsFor (float v) noexcept
{
    return 60.0f + 1940.0f * EngineCurves::levelCurve (unitRange (v));
}

//==============================================================================
void Tavrel_MainEngine::syncSampleRate()
{
    sampleRate = frameworkSampleRateOr44100();
    maxBlockSize = 0;
}

void Tavrel_MainEngine::initialise()
{
    inputStage = std::make_unique<Tavrel_InProc>();
    inputStage->syncSampleRate();
    inputStage->initialise();

    delayStage = std::make_unique<Tavrel_DelayModeMainProc>();
    delayStage->syncSampleRate();
    delayStage->initialise();

    postFilterStage = std::make_unique<Tavrel_PostFilterProc>();
    postFilterStage->syncSampleRate();
    postFilterStage->initialise();

    lofi.setSampleRate (sampleRate);
    ducker.setSampleRate (sampleRate);

    for (auto* buffer : { &dryBuffer, &keyBuffer })
    {
        buffer->setSize (2, juce::jmax (EngineLimits::maxBlockSamples, maxBlockSize));
        buffer->clear();
    }

    setRampLengths();
    dryGainRamp.setTarget (1.0f);
    wetGainRamp.setTarget (0.5f);

    setLimiterRate (sampleRate);
    limiter.setAttackMs (5.0f);
    limiter.setReleaseMs (200.0f);
    limiter.setCeiling (limiterCeiling);

    meterLeft = 0.0;
    meterRight = 0.0;
}

void Tavrel_MainEngine::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    applyPendingParameters();

    if (FilterMath::isUsableSampleRate ((float) newSampleRate) && newSampleRate != (double) sampleRate)
    {
        sampleRate = (float) newSampleRate;
        ducker.setSampleRate (sampleRate);
        setLimiterRate (sampleRate);
        setRampLengths();
        lofi.setSampleRate (sampleRate);
    }

    growWorkBuffers (samplesPerBlock);
    maxBlockSize = juce::jmax (maxBlockSize, samplesPerBlock);

    setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);

    for (auto* stage : stagesInChainOrder())
        stage->prepareToPlay (sampleRate, samplesPerBlock);
}

std::array<VekFxProcessorBase*, 3> Tavrel_MainEngine::stagesInChainOrder() const noexcept
{
    return { inputStage.get(), delayStage.get(), postFilterStage.get() };
}

void Tavrel_MainEngine::setRampLengths() noexcept
{
    dryGainRamp.setLength (LinearGlide::lengthFor (sampleRate, gainRampSeconds));
    wetGainRamp.setLength (LinearGlide::lengthFor (sampleRate, gainRampSeconds));
}

// A new look-ahead empties both delay lines.
void Tavrel_MainEngine::setLimiterRate (float rate)
{
    limiter.setSampleRate (rate);
    inputLookAhead.setDelay (limiter.holdLength);
    crossfadeShares.reserve (limiter.holdLength);
    delayCrossfades();
}

// A crossfade comes as late as the sound: one look-ahead while the limiter is on.
void Tavrel_MainEngine::delayCrossfades() noexcept
{
    crossfadeShares.setDelay (limiterOn ? limiter.holdLength : 0);
}

// Nothing from the last time the limiter ran is replayed.
void Tavrel_MainEngine::emptyLookAheads() noexcept
{
    limiter.reset();
    inputLookAhead.clear();
}

// Runs in preparation, off the audio thread; each buffer is compared by its own length.
void Tavrel_MainEngine::growWorkBuffers (int numSamples)
{
    for (auto* buffer : { &dryBuffer, &keyBuffer })
    {
        if (numSamples > buffer->getNumSamples())
        {
            buffer->setSize (2, numSamples);
            buffer->clear();
        }
    }

    limiter.growWorkBuffers (numSamples);
}

//==============================================================================
void Tavrel_MainEngine::parameterChanged (const juce::String& parameterID, float value)
{
    handover.store (parameterID, value);
}

void Tavrel_MainEngine::applyPendingParameters()
{
    handover.applyPending ([this] (const juce::String& id, float value) { applyParameter (id, value); });
}

void Tavrel_MainEngine::applyParameter (const juce::String& parameterID, float value)
{
    for (auto* stage : stagesInChainOrder())
        stage->parameterChanged (parameterID, value);

    applyOwnParameter (parameterID, value);
}

void Tavrel_MainEngine::applyOwnParameter (const juce::String& id, float v)
{
    using EngineCurves::levelCurve;

    if (id == "lofi_onoff")             lofiOn = v > 0.0f;
    else if (id == "lofi_prepost")      lofiPost = v > 0.0f;
    else if (id == "lofi_bitreduce")    lofi.setBitDepth (lofiBitsFor (v));
    else if (id == "lofi_downsamp")     lofi.setHoldAmount (lofiHoldFor (v));
    else if (id == "ducker_onoff")      ducker.duckerOn = v > 0.0f;
    else if (id == "ducker_source")     ducker.duckerKeyFromInput = v <= 0.0f;
    else if (id == "ducker_sens")       ducker.setSensitivity (1.95f * levelCurve (unitRange (v)));
    else if (id == "ducker_attack")     ducker.setAttackMs (duckerAttackMsFor (v));
    else if (id == "ducker_release")    ducker.setReleaseMs (duckerReleaseMsFor (v));
    else if (id == "output_dry")        dryGainRamp.setTarget (levelCurve (v));
    else if (id == "output_wet")        wetGainRamp.setTarget (levelCurve (v));
    else if (id == "output_limit")
    {
        const bool switchingOn = v > 0.0f && ! limiterOn;
        limiterOn = v > 0.0f;

        if (switchingOn)
            emptyLookAheads();

        delayCrossfades();
    }
}

//==============================================================================
void Tavrel_MainEngine::processEngine (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, int numSamples)
{
    process (buffer, numSamples, nullptr);
}

void Tavrel_MainEngine::processCrossfaded (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, int numSamples,
                                           LinearGlide& processedShare)
{
    process (buffer, numSamples, &processedShare);
}

void Tavrel_MainEngine::process (juce::AudioBuffer<float>& buffer, int numSamples, LinearGlide* crossfade)
{
    jassert (buffer.getNumChannels() >= 2 && inputStage != nullptr);

    if (buffer.getNumChannels() < 2 || inputStage == nullptr)
        return;

    applyPendingParameters();
    delayStage->setPlayHead (getPlayHead());

    const int n = juce::jlimit (0, buffer.getNumSamples(), numSamples);
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    // A bypass that starts after this block goes on from this input; a crossfade takes it in
    // piece by piece.
    if (crossfade == nullptr)
    {
        crossfadeShares.rest (1.0f);

        if (limiterOn)
            inputLookAhead.write (left, right, n);
    }

    // The first piece's dry copy gives its largest magnitude for the block's silence test.
    const int firstPiece = pieceLength (n);
    dryGains.take (dryGainRamp, firstPiece);
    float peak = makeDryCopy (left, right, firstPiece);
    const bool inputFiltered = startBlock (left, right, n, firstPiece, peak);

    for (int start = 0, length = firstPiece; start < n; start += length, length = pieceLength (n - start))
    {
        float* pieceLeft = left + start;
        float* pieceRight = right + start;

        if (crossfade != nullptr)
            keepBypassed (pieceLeft, pieceRight, length);

        if (start > 0)
        {
            dryGains.take (dryGainRamp, length);
            peak = makeDryCopy (pieceLeft, pieceRight, length);
        }

        processPiece (pieceLeft, pieceRight, length, inputFiltered, peak);

        if (crossfade != nullptr)
            crossfadeWithBypassed (pieceLeft, pieceRight, length, *crossfade);
    }

    updateMeters (left, right, n);
}

// At most LinearGlide::stepSamples, and no further than the end of a step of a glide that keeps
// one value per step (the delay time, the cutoffs) or whose silence counts per step (the input
// stage's gains).
int Tavrel_MainEngine::pieceLength (int samplesLeft) const noexcept
{
    return juce::jmin (samplesLeft, inputStage->samplesToStepEnd(), delayStage->samplesToStepEnd(),
                       postFilterStage->samplesToStepEnd());
}

// The input passes as late as processing would make it; the limiter follows it, so processing
// resumes on the latest audio with the limiter's gain for it.
void Tavrel_MainEngine::processBypassed (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (buffer.getNumChannels() < 2)
        return;

    applyPendingParameters();
    crossfadeShares.rest (0.0f);

    if (! limiterOn)
        return;

    const int n = juce::jlimit (0, buffer.getNumSamples(), numSamples);
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    limiter.follow (left, right, n);
    inputLookAhead.process (left, right, n);
}

// What belongs to the host's block: the host tempo and the input stage's silence test, which
// sees the largest magnitude of the whole block (the first piece's comes with its dry copy, the
// rest's from a pass of its own). False when the input stage passes the block untouched.
bool Tavrel_MainEngine::startBlock (float* left, float* right, int numSamples, int firstPiece, float firstPeak)
{
    delayStage->startBlock();

    const int rest = numSamples - firstPiece;
    const float restPeak = juce::jmax (VectorOps::maxMagnitude (left + firstPiece, rest),
                                       VectorOps::maxMagnitude (right + firstPiece, rest));

    return inputStage->startBlock (juce::jmax (firstPeak, restPeak), numSamples);
}

// One piece of the block, whose dry copy is made and whose input has the largest magnitude
// peak: every other glide moves on by the piece, in the order of the chain, then the wet path,
// the mix and the limiter.
void Tavrel_MainEngine::processPiece (float* left, float* right, int numSamples, bool inputFiltered, float peak) noexcept
{
    if (inputFiltered)
        inputStage->startPiece (numSamples, peak);

    // The wet path is halved on its way into the delay stage and doubled on its way out; the
    // stage folds both into its own gains.
    delayStage->startPiece (numSamples, 0.5f, 2.0f);
    const bool postFiltered = postFilterStage->startPiece (numSamples);
    wetGains.take (wetGainRamp, numSamples);

    if (ducker.duckerOn && ducker.duckerKeyFromInput)
        captureDuckerKey (left, right, numSamples);

    runInputStageAndLofi (left, right, numSamples, inputFiltered);
    delayStage->processPiece (left, right, numSamples);

    if (lofiOn && lofiPost)
        lofi.process (left, right, numSamples);

    runPostFilterAndDucker (left, right, numSamples, postFiltered);
    mixWetAndDry (left, right, numSamples);

    if (limiterOn)
        limiter.process (left, right, numSamples);
}

// The dry copy (the input times the dry level) and the input's largest magnitude for the input
// stage's silence test, in one pass.
float Tavrel_MainEngine::makeDryCopy (const float* left, const float* right, int numSamples) noexcept
{
    const SampleValues gains = dryGains.samples();

    if (gains.isSteady())
        return makeDryCopy (left, right, numSamples, SteadyValue (gains));

    return makeDryCopy (left, right, numSamples, gains);
}

template <typename Values>
float Tavrel_MainEngine::makeDryCopy (const float* left, const float* right, int numSamples, Values gains) noexcept
{
    float* dryL = dryBuffer.getWritePointer (0);
    float* dryR = dryBuffer.getWritePointer (1);
    Float4 peak4 {};
    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        const Float4 l = loadFloat4 (left + i), r = loadFloat4 (right + i), gain = gains.at4 (i);
        storeFloat4 (dryL + i, l * gain);
        storeFloat4 (dryR + i, r * gain);
        peak4 = maxOf (maxOf (magnitude (l), magnitude (r)), peak4);
    }

    float peak = juce::jmax (juce::jmax (peak4[0], peak4[1]), juce::jmax (peak4[2], peak4[3]));

    for (; i < numSamples; ++i)
    {
        dryL[i] = left[i] * gains.at (i);
        dryR[i] = right[i] * gains.at (i);
        peak = juce::jmax (peak, std::abs (left[i]), std::abs (right[i]));
    }

    return peak;
}

// The input stage's filters run inside the lo-fi unit's loop when lo-fi comes before the delay,
// beside the compander's envelope.
void Tavrel_MainEngine::runInputStageAndLofi (float* left, float* right, int numSamples, bool inputFiltered) noexcept
{
    const bool lofiBefore = lofiOn && ! lofiPost;

    if (inputFiltered && lofiBefore)
        lofi.process (left, right, numSamples, inputStage->filterStep());
    else if (inputFiltered)
        inputStage->filterStep().processBlock (left, right, numSamples);
    else if (lofiBefore)
        lofi.process (left, right, numSamples);
}

// The post filter runs inside the ducker's loop, beside the ducker's follower. A key from the dry
// signal is the dry copy itself, which stays untouched until the mix.
void Tavrel_MainEngine::runPostFilterAndDucker (float* left, float* right, int numSamples, bool postFiltered) noexcept
{
    if (! ducker.duckerOn)
    {
        if (postFiltered)
            postFilterStage->filterStep().processBlock (left, right, numSamples);

        return;
    }

    const auto& key = ducker.duckerKeyFromInput ? keyBuffer : dryBuffer;
    const float* keyLeft = key.getReadPointer (0);
    const float* keyRight = key.getReadPointer (1);

    if (postFiltered)
        ducker.process (left, right, keyLeft, keyRight, numSamples, postFilterStage->filterStep());
    else
        ducker.process (left, right, keyLeft, keyRight, numSamples);
}

void Tavrel_MainEngine::captureDuckerKey (const float* left, const float* right, int numSamples) noexcept
{
    VectorOps::copy (keyBuffer.getWritePointer (0), left, numSamples);
    VectorOps::copy (keyBuffer.getWritePointer (1), right, numSamples);
}

// wet * wet gain + dry, in one pass over both channels.
void Tavrel_MainEngine::mixWetAndDry (float* left, float* right, int numSamples) noexcept
{
    const SampleValues gains = wetGains.samples();

    if (gains.isSteady())
        mixWetAndDry (left, right, numSamples, SteadyValue (gains));
    else
        mixWetAndDry (left, right, numSamples, gains);
}

template <typename Values>
void Tavrel_MainEngine::mixWetAndDry (float* left, float* right, int numSamples, Values gains) noexcept
{
    const float* dryL = dryBuffer.getReadPointer (0);
    const float* dryR = dryBuffer.getReadPointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = left[i] * gains.at (i) + dryL[i];
        right[i] = right[i] * gains.at (i) + dryR[i];
    }
}

// The piece as a bypass passes it: the input, one look-ahead late while the limiter is on.
void Tavrel_MainEngine::keepBypassed (const float* left, const float* right, int numSamples) noexcept
{
    VectorOps::copy (bypassedLeft, left, numSamples);
    VectorOps::copy (bypassedRight, right, numSamples);

    if (limiterOn)
        inputLookAhead.process (bypassedLeft, bypassedRight, numSamples);
}

// Where the share has arrived at 1 or 0 the piece is the processed or the bypassed sound itself.
void Tavrel_MainEngine::crossfadeWithBypassed (float* left, float* right, int numSamples, LinearGlide& processedShare) noexcept
{
    crossfadeShares.take (processedShare, numSamples);
    const SampleValues shares = crossfadeShares.processed();
    const SampleValues bypassedShares = crossfadeShares.bypassed();

    const auto mix = [] (float processed, float bypassed, float share, float bypassedShare)
    {
        if (share == 1.0f)
            return processed;

        return share == 0.0f ? bypassed : processed * share + bypassed * bypassedShare;
    };

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = mix (left[i], bypassedLeft[i], shares.at (i), bypassedShares.at (i));
        right[i] = mix (right[i], bypassedRight[i], shares.at (i), bypassedShares.at (i));
    }
}

//==============================================================================
void Tavrel_MainEngine::requestMeterUpdate()
{
    meterUpdateRequested.store (true, std::memory_order_release);
}

void Tavrel_MainEngine::timerCallback()
{
    meterLeft = (double) publishedLevelLeft.load (std::memory_order_acquire);
    meterRight = (double) publishedLevelRight.load (std::memory_order_acquire);
    requestMeterUpdate();
}

// Each level is the mean of the block's largest (signed) sample and the previous level.
void Tavrel_MainEngine::updateMeters (const float* left, const float* right, int numSamples) noexcept
{
    if (! meterUpdateRequested.exchange (false, std::memory_order_acq_rel))
        return;

    FilterMath::restIfNotFinite (previousLevelLeft);
    FilterMath::restIfNotFinite (previousLevelRight);
    previousLevelLeft = (VectorOps::max (left, numSamples) + previousLevelLeft) * 0.5f;
    previousLevelRight = (VectorOps::max (right, numSamples) + previousLevelRight) * 0.5f;
    publishedLevelLeft.store (previousLevelLeft, std::memory_order_release);
    publishedLevelRight.store (previousLevelRight, std::memory_order_release);
}
