#include "Tavrel_InProc.h"

#include "engine/EngineCurves.h"
#include "engine/FilterMath.h"
#include "engine/OnePoleKernel.h"

#include <cmath>

float Tavrel_InProc::lowCutFrequency (float v) noexcept { return std::exp (5.0106354f * v + 2.9957323f); }

float Tavrel_InProc::highCutFrequency (float v) noexcept { return std::exp (5.192957f * v + 4.6051702f); }

double Tavrel_InProc::driveDecibels (float v) noexcept { return 12.0 * v; }

float Tavrel_InProc::driveGain (float v) noexcept { return (float) std::pow (10.0, driveDecibels (v) / 20.0); }

double Tavrel_InProc::levelDecibels (float v) noexcept
{
    const double q = FilterMath::fastSqrt (v);
    return 60.0 * q - 60.0;
}

float Tavrel_InProc::levelGain (float v) noexcept { return (float) std::pow (10.0, levelDecibels (v) / 20.0); }

void Tavrel_InProc::syncSampleRate()
{
    sampleRate = frameworkSampleRateOr44100();
}

void Tavrel_InProc::initialise()
{
    setFilterRates (sampleRate);
    levelRamp.setLength (LinearGlide::lengthFor (sampleRate, gainRampSeconds));
    driveRamp.setLength (LinearGlide::lengthFor (sampleRate, gainRampSeconds));
    levelRamp.setTarget (1.0f);
    driveRamp.setTarget (1.0f);
}

void Tavrel_InProc::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    if (FilterMath::isUsableSampleRate ((float) newSampleRate) && newSampleRate != (double) sampleRate)
    {
        sampleRate = (float) newSampleRate;
        setFilterRates (sampleRate);
        levelRamp.setLength (LinearGlide::lengthFor (sampleRate, gainRampSeconds));
        driveRamp.setLength (LinearGlide::lengthFor (sampleRate, gainRampSeconds));
    }

    maxBlockSize = samplesPerBlock;
    setPlayConfigDetails (2, 2, sampleRate, samplesPerBlock);
}

bool Tavrel_InProc::startBlock (float peak, int numSamples) noexcept
{
    restStatesIfNotFinite();

    if (peak <= silenceThreshold && filtersAtRest())
    {
        clearFilterStates();
        levelRamp.advance (2 * numSamples);
        driveRamp.advance (2 * numSamples);
        return false;
    }

    return true;
}

void Tavrel_InProc::startPiece (int numSamples) noexcept
{
    levelGains.take (levelRamp, numSamples);
    driveGains.take (driveRamp, numSamples);
}

LowCutThenHighCutStep Tavrel_InProc::filterStep() noexcept
{
    return { lowCutLeft, lowCutRight, highCutLeft, highCutRight, driveGains.samples(), levelGains.samples() };
}

void Tavrel_InProc::parameterChanged (const juce::String& parameterID, float value)
{
    if (! std::isfinite (value))
        return;

    if (parameterID == "input_hp")
        setCutoffs (lowCutLeft, lowCutRight, lowCutFrequency (value));
    else if (parameterID == "input_lp")
        setCutoffs (highCutLeft, highCutRight, highCutFrequency (value));
    else if (parameterID == "input_drive")
        EngineCurves::setFiniteTarget (driveRamp, driveGain (value));
    else if (parameterID == "input_level")
        EngineCurves::setFiniteTarget (levelRamp, levelGain (value));
}

void Tavrel_InProc::setCutoffs (OnePoleFilter& left, OnePoleFilter& right, float hz) noexcept
{
    if (! std::isfinite (hz))
        return;

    left.setCutoff (hz);
    right.setCutoff (hz);
}

std::array<OnePoleFilter*, 4> Tavrel_InProc::filters() noexcept
{
    return { &highCutLeft, &highCutRight, &lowCutLeft, &lowCutRight };
}

void Tavrel_InProc::setFilterRates (float rate) noexcept
{
    for (auto* filter : filters())
        filter->setSampleRate (rate);
}

void Tavrel_InProc::restStatesIfNotFinite() noexcept
{
    for (auto* filter : filters())
        OnePoleKernel::restIfNotFinite (*filter);
}

// Each filter serves one channel on its state entry 0.
bool Tavrel_InProc::filtersAtRest() noexcept
{
    for (auto* filter : filters())
        if (std::abs (filter->state[0]) > silenceThreshold)
            return false;

    return true;
}

void Tavrel_InProc::clearFilterStates() noexcept
{
    for (auto* filter : filters())
        filter->clearState();
}
