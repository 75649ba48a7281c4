/*
 * Holds the wet path's first stage: it maps parameter values to cutoffs and gain targets, and
 * decides once per host block whether the block can skip filtering. When startBlock returns false,
 * passQuietly moves both gain glides on by the block without filtering. Otherwise startPiece runs
 * takeGains for each piece, and filterStep hands the filters and the gain values to the engine's
 * per-sample loop. The quietStep flag is shared by passQuietly and takeGains. It marks a glide
 * step that began with the filters at rest and stayed silent, and such a step is followed at once
 * by one extra step.
 */
#include "Tavrel_InProc.h"

#include "engine/EngineCurves.h"
#include "engine/FilterMath.h"
#include "engine/OnePoleKernel.h"

#include <cmath>

// v = 0 gives 20 Hz and v = 1 gives 20 * 150 = 3000 Hz.
float Tavrel_InProc::lowCutFrequency (float v) noexcept { return std::exp (5.0106354f * v + 2.9957323f); }

// v = 0 gives 100 Hz and v = 1 gives 100 * 180 = 18000 Hz.
float Tavrel_InProc::highCutFrequency (float v) noexcept { return std::exp (5.192957f * v + 4.6051702f); }

double Tavrel_InProc::driveDecibels (float v) noexcept { return 12.0 * v; }

// For example, v = 0.5 gives 6 dB, a gain of about 2.
float Tavrel_InProc::driveGain (float v) noexcept { return (float) std::pow (10.0, driveDecibels (v) / 20.0); }

double Tavrel_InProc::levelDecibels (float v) noexcept
{
    const double q = FilterMath::fastSqrt (v);
    // For example, v = 0.25 gives q of about 0.5 and so about -30 dB, while v = 0 gives -60 dB, a
    // gain of 0.001.
    return 60.0 * q - 60.0;
}

float Tavrel_InProc::levelGain (float v) noexcept { return (float) std::pow (10.0, levelDecibels (v) / 20.0); }

void Tavrel_InProc::syncSampleRate()
{
    // Only the rate is recorded here; initialise passes it on to the filters and the glide
    // lengths.
    sampleRate = frameworkSampleRateOr44100();
}

void Tavrel_InProc::initialise()
{
    setFilterRates (sampleRate);

    // Both gain glides get the same length and a target of 1.
    for (auto* gain : gainGlides())
    {
        gain->glide.setLength (LinearGlide::lengthFor (sampleRate, gainRampSeconds));
        gain->glide.setTarget (1.0f);
    }
}

void Tavrel_InProc::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    // An unusable or unchanged rate keeps the current filter rates and glide lengths, but the
    // block size is stored either way.
    if (FilterMath::isUsableSampleRate ((float) newSampleRate) && newSampleRate != (double) sampleRate)
    {
        sampleRate = (float) newSampleRate;
        setFilterRates (sampleRate);

        for (auto* gain : gainGlides())
            gain->glide.setLength (LinearGlide::lengthFor (sampleRate, gainRampSeconds));
    }

    maxBlockSize = samplesPerBlock;
    setPlayConfigDetails (2, 2, sampleRate, samplesPerBlock);
}

bool Tavrel_InProc::startBlock (float peak, int numSamples) noexcept
{
    // Runs before the silence test, which reads these same filter states.
    restStatesIfNotFinite();

    if (peak <= silenceThreshold && filtersAtRest())
    {
        // Tails already below the threshold are set to 0, so the next sound starts from rest.
        clearFilterStates();

        for (auto* gain : gainGlides())
            passQuietly (*gain, numSamples);

        return false;
    }

    return true;
}

void Tavrel_InProc::startPiece (int numSamples, float peak) noexcept
{
    // Each piece's own peak decides whether it counts as silent for the step under way.
    for (auto* gain : gainGlides())
        takeGains (*gain, numSamples, peak <= silenceThreshold);
}

int Tavrel_InProc::samplesToStepEnd() const noexcept
{
    // With no gain glide moving, a piece may span a whole step.
    int samples = LinearGlide::stepSamples;

    for (const auto* glide : { &level.glide, &drive.glide })
        if (glide->isMoving())
            samples = juce::jmin (samples, glide->samplesToStepEnd());

    return samples;
}

// Through a block that passes untouched every step is quiet from its start on: each one that
// ends in the block takes one more step at once.
void Tavrel_InProc::passQuietly (GainGlide& gain, int numSamples) noexcept
{
    LinearGlide& glide = gain.glide;

    for (int done = 0; done < numSamples && glide.isMoving();)
    {
        if (glide.phase == 0)
            gain.quietStep = true;

        // For example, at phase 100 of a 512-sample step with 1000 samples left, n = 412, which
        // ends the step.
        const int n = juce::jmin (numSamples - done, LinearGlide::stepSamples - glide.phase);
        glide.advance (n);
        done += n;

        // A step that stayed quiet throughout is counted a second time.
        if (glide.phase == 0 && gain.quietStep)
            glide.advance (LinearGlide::stepSamples);
    }
}

// The piece lies within one step of the glide (the engine cuts its pieces so), so the filters'
// states at a step's start are those at the start of its first piece.
void Tavrel_InProc::takeGains (GainGlide& gain, int numSamples, bool silent) noexcept
{
    LinearGlide& glide = gain.glide;

    // A step starts out quiet only if the filters rest at its first piece.
    if (glide.isMoving() && glide.phase == 0)
        gain.quietStep = filtersAtRest();

    // A single loud piece clears the flag for the rest of the step.
    gain.quietStep = gain.quietStep && silent;
    gain.gains.take (glide, numSamples);

    // Phase 0 after the take means this piece ended the step.
    if (glide.isMoving() && glide.phase == 0 && gain.quietStep)
        glide.advance (LinearGlide::stepSamples);
}

LowCutThenHighCutStep Tavrel_InProc::filterStep() noexcept
{
    return { lowCutLeft, lowCutRight, highCutLeft, highCutRight, drive.gains.samples(), level.gains.samples() };
}

void Tavrel_InProc::parameterChanged (const juce::String& parameterID, float value)
{
    // A non-finite value is ignored, so every earlier setting stays in place.
    if (! std::isfinite (value))
        return;

    if (parameterID == "input_hp")
        setCutoffs (lowCutLeft, lowCutRight, lowCutFrequency (value));
    else if (parameterID == "input_lp")
        setCutoffs (highCutLeft, highCutRight, highCutFrequency (value));
    else if (parameterID == "input_drive")
        EngineCurves::setFiniteTarget (drive.glide, driveGain (value));
    else if (parameterID == "input_level")
        EngineCurves::setFiniteTarget (level.glide, levelGain (value));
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

std::array<Tavrel_InProc::GainGlide*, 2> Tavrel_InProc::gainGlides() noexcept
{
    return { &level, &drive };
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
    // One filter above the threshold is enough to keep the block filtered.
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
