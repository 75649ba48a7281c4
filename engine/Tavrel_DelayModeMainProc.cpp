/*
 * Processor wrapped around one simple delay unit. Parameter changes are routed by ID either to the
 * unit's settings or to this class's own gain, output-level and pan glides. startBlock picks up a
 * changed host tempo. Then, for each piece, startPiece turns the glide values into per-sample gain
 * arrays for the unit, and processPiece runs it.
 */
#include "Tavrel_DelayModeMainProc.h"

#include "engine/EngineCurves.h"
#include "engine/FilterMath.h"

#include <cmath>

namespace
{
    constexpr double gainRampSeconds = 0.0004;
    constexpr double outputLevelRampSeconds = 0.0004;
    constexpr double panRampSeconds = 0.0008;
}

Tavrel_DelayModeMainProc::Tavrel_DelayModeMainProc()
{
    syncSampleRate();
    simpleDelay.setSampleRate (sampleRate);
    setRampLengths();
    gainRamp.setTarget (1.0f);
    outputLevelRamp.setTarget (1.0f);
    panRamp.setTarget (0.5f);
}

// 20^v is taken in float (as e^(2.9957323 v)), the rest in double.
double Tavrel_DelayModeMainProc::gainDecibels (float v) noexcept
{
    // v = 0 gives 0 dB, v = 0.5 about 3.65 dB, and v = 1 exactly 20 dB.
    return 20.0 * ((double) std::exp (2.9957323f * v) - 1.0) / 19.0;
}

float Tavrel_DelayModeMainProc::gainFor (float v) noexcept
{
    // The linear gain therefore runs from 1 at v = 0 to 10 at v = 1.
    return (float) std::pow (10.0, gainDecibels (v) / 20.0);
}

void Tavrel_DelayModeMainProc::syncSampleRate()
{
    sampleRate = frameworkSampleRateOr44100();
    maxBlockSize = 0;
}

void Tavrel_DelayModeMainProc::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    // Only a usable rate that differs from the current one touches the unit and the ramp lengths,
    // so preparing again at the same rate leaves them as they are.
    if (FilterMath::isUsableSampleRate ((float) newSampleRate) && newSampleRate != (double) sampleRate)
    {
        sampleRate = (float) newSampleRate;
        simpleDelay.setSampleRate (sampleRate);
        setRampLengths();
    }

    maxBlockSize = samplesPerBlock;
    setPlayConfigDetails (2, 2, sampleRate, samplesPerBlock);
}

void Tavrel_DelayModeMainProc::reset()
{
    simpleDelay.clear();
}

void Tavrel_DelayModeMainProc::startBlock()
{
    followHostTempo();
}

// The pan before the delay and the engine's halving become one input factor per channel. After
// the delay the gain (only above 0 dB), the pan and the output level (with the engine's
// doubling) are applied one after another, in the unit's own output pass.
void Tavrel_DelayModeMainProc::startPiece (int numSamples, float inputScale, float outputScale) noexcept
{
    levels.take (outputLevelRamp, numSamples);
    gains.take (gainRamp, numSamples);
    pans.take (panRamp, numSamples);

    // With the pan before the delay and p = 0.25, the inputs are 0.75 and 0.25 of inputScale and
    // panLeft is 1. With the pan after the delay, both inputs are inputScale and panLeft is 0.75.
    inputLeft.map (pans.samples(), numSamples, [&] (float p) { return (panBeforeDelay ? 1.0f - p : 1.0f) * inputScale; });
    inputRight.map (pans.samples(), numSamples, [&] (float p) { return (panBeforeDelay ? p : 1.0f) * inputScale; });
    panLeft.map (pans.samples(), numSamples, [&] (float p) { return panBeforeDelay ? 1.0f : 1.0f - p; });
    // Gains below 1 are raised to 1, so this stage only boosts: 0.5 becomes 1 and 2 stays 2.
    outputGains.map (gains.samples(), numSamples, [] (float g) { return g > 1.0f ? g : 1.0f; });
    outputLevels.map (levels.samples(), numSamples, [outputScale] (float o) { return (o * outputTrim) * outputScale; });

    VekSimpleDelayUnit::Gains unitGains;
    unitGains.inputLeft = inputLeft.samples();
    unitGains.inputRight = inputRight.samples();
    unitGains.output = outputGains.samples();
    unitGains.panLeft = panLeft.samples();
    // When the pan was already applied before the delay, the right side takes unity instead of the
    // pan values.
    unitGains.panRight = panBeforeDelay ? SampleValues::unity() : pans.samples();
    unitGains.level = outputLevels.samples();

    simpleDelay.startPiece (numSamples, unitGains);
}

void Tavrel_DelayModeMainProc::processPiece (float* left, float* right, int numSamples) noexcept
{
    simpleDelay.processPiece (left, right, numSamples);
}

void Tavrel_DelayModeMainProc::followHostTempo()
{
    auto* hostPlayHead = getPlayHead();

    if (hostPlayHead == nullptr)
        return;

    const auto position = hostPlayHead->getPosition();

    if (! position.hasValue())
        return;

    const auto bpm = position->getBpm();

    // Missing, non-positive, NaN and infinite tempos are skipped, as is a tempo equal to the
    // current one, so the unit's setTempo runs only on a real change.
    if (! bpm.hasValue() || ! (*bpm > 0.0) || ! std::isfinite (*bpm) || (float) *bpm == tempo)
        return;

    tempo = (float) *bpm;
    simpleDelay.setTempo (tempo);
}

void Tavrel_DelayModeMainProc::parameterChanged (const juce::String& parameterID, float value)
{
    if (! std::isfinite (value))
        return;

    if (parameterID == "delay_enginetype")
    {
        const int type = EngineCurves::wholePart (value);
        // previousEngineType changes only when the type itself changes, so repeats of the same
        // value keep the earlier type.
        if (type != engineType)
            previousEngineType = engineType;
        engineType = type;
    }
    else if (const int setting = unitSettingFor (parameterID); setting >= 0)
    {
        simpleDelay.setParameter (setting, value);
    }
    else if (parameterID == "delaymain_pan")
    {
        panRamp.setTarget (value);
    }
    else if (parameterID == "delaymain_panlocation")
    {
        // Any value above 0 puts the pan after the delay; 0 or below puts it before.
        panBeforeDelay = ! (value > 0.0f);
    }
    else if (parameterID == "delaymain_out")
    {
        EngineCurves::setFiniteTarget (outputLevelRamp, EngineCurves::levelCurve (value));
    }
    else if (parameterID == "delaymain_gain")
    {
        EngineCurves::setFiniteTarget (gainRamp, gainFor (value));
    }
}

int Tavrel_DelayModeMainProc::unitSettingFor (const juce::String& parameterID)
{
    struct Entry { const char* id; int setting; };
    static constexpr Entry entries[] = {
        { "delayshared_feedback", VekSimpleDelayUnit::feedbackSetting },
        { "delayshared_xfeedback", VekSimpleDelayUnit::crossFeedbackSetting },
        { "delayshared_fbhp", VekSimpleDelayUnit::lowCutSetting },
        { "delayshared_fblp", VekSimpleDelayUnit::highCutSetting },
        { "simple_timerange", VekSimpleDelayUnit::timeRangeSetting },
        { "simple_delaytime", VekSimpleDelayUnit::delayTimeSetting },
        { "simple_timesync", VekSimpleDelayUnit::syncSetting },
        { "simple_timepingpong", VekSimpleDelayUnit::pingPongSetting },
        { "simple_timeoffset", VekSimpleDelayUnit::offsetSetting },
    };

    // A linear search over the table. IDs not listed give -1, which parameterChanged treats as not
    // being a unit setting.
    for (const auto& entry : entries)
        if (parameterID == entry.id)
            return entry.setting;

    return -1;
}

void Tavrel_DelayModeMainProc::setRampLengths() noexcept
{
    gainRamp.setLength (LinearGlide::lengthFor (sampleRate, gainRampSeconds));
    outputLevelRamp.setLength (LinearGlide::lengthFor (sampleRate, outputLevelRampSeconds));
    // The pan glide lasts twice as long as the gain and level glides: 0.0008 s against 0.0004 s.
    panRamp.setLength (LinearGlide::lengthFor (sampleRate, panRampSeconds));
}
