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

float Tavrel_DelayModeMainProc::gainFor (float v) noexcept
{
    const double dB = 20.0 * EngineCurves::levelCurve (v);
    return (float) std::pow (10.0, dB / 20.0);
}

void Tavrel_DelayModeMainProc::syncSampleRate()
{
    sampleRate = frameworkSampleRateOr44100();
    maxBlockSize = 0;
}

void Tavrel_DelayModeMainProc::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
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

// The unit takes no modulation source (it ignores the buffer and the flags).
void Tavrel_DelayModeMainProc::processStage (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&,
                                             juce::AudioBuffer<float>&, bool*, bool*, int numSamples)
{
    processStageScaled (buffer, numSamples, 1.0f, 1.0f);
}

// The pan before the delay, the gain (only above 0 dB), the pan after the delay and the output
// level all become one input and one output factor per channel, applied by the unit itself.
void Tavrel_DelayModeMainProc::processStageScaled (juce::AudioBuffer<float>& buffer, int numSamples,
                                                   float inputScale, float outputScale)
{
    followHostTempo();
    maxBlockSize = juce::jmax (maxBlockSize, numSamples);

    const float level = outputLevelRamp.nextValue();
    const float gain = gainRamp.nextValue();
    const float pan = panRamp.nextValue();
    const float output = (gain > 1.0f ? gain : 1.0f) * (level * outputTrim);

    VekSimpleDelayUnit::Gains gains;
    gains.inputLeft = (panBeforeDelay ? 1.0f - pan : 1.0f) * inputScale;
    gains.inputRight = (panBeforeDelay ? pan : 1.0f) * inputScale;
    gains.outputLeft = ((panBeforeDelay ? 1.0f : 1.0f - pan) * output) * outputScale;
    gains.outputRight = ((panBeforeDelay ? 1.0f : pan) * output) * outputScale;

    simpleDelay.processWithGains (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples, gains);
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

    for (const auto& entry : entries)
        if (parameterID == entry.id)
            return entry.setting;

    return -1;
}

void Tavrel_DelayModeMainProc::setRampLengths() noexcept
{
    gainRamp.setLength (BlockRamp::lengthFor (sampleRate, gainRampSeconds));
    outputLevelRamp.setLength (BlockRamp::lengthFor (sampleRate, outputLevelRampSeconds));
    panRamp.setLength (BlockRamp::lengthFor (sampleRate, panRampSeconds));
}
