/*
 * Builds the four post-filter units once, passes usable rate changes and the longest block size on
 * to each of them, and routes every parameter id to one unit and setting index. Per piece only the
 * HP/LP unit is reached: startPiece and samplesToStepEnd go to it while the stage is on.
 * filterStep reaches it with no check, so it belongs only after a startPiece that returned true.
 * Until initialise has run, every unit slot is empty and all of these calls skip the units.
 */
#include "Tavrel_PostFilterProc.h"

#include "engine/EngineCurves.h"
#include "engine/FilterMath.h"
#include "engine/PostFilter3BandEq.h"
#include "engine/PostFilterHpLpUnit.h"
#include "engine/PostFilterSvf.h"
#include "engine/PostFilterTilt.h"

#include <cmath>

void Tavrel_PostFilterProc::syncSampleRate()
{
    sampleRate = frameworkSampleRateOr44100();
}

void Tavrel_PostFilterProc::initialise()
{
    auto hpLpFilter = std::make_unique<PostFilterHpLpUnit>();
    // The raw pointer is taken before the move hands ownership to filterUnits, and stays valid for
    // as long as that slot holds the unit.
    hpLp = hpLpFilter.get();
    filterUnits[hpLpUnit] = std::move (hpLpFilter);
    filterUnits[threeBandUnit] = std::make_unique<PostFilter3BandEq>();
    filterUnits[svfUnit] = std::make_unique<PostFilterSvf>();
    filterUnits[tiltUnit] = std::make_unique<PostFilterTilt>();
}

void Tavrel_PostFilterProc::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    // An unusable rate leaves the last rate in place, and an unchanged rate leaves the units'
    // states alone.
    if (FilterMath::isUsableSampleRate ((float) newSampleRate) && newSampleRate != (double) sampleRate)
    {
        sampleRate = (float) newSampleRate;

        for (auto& unit : filterUnits)
            if (unit != nullptr)
                unit->setSampleRate (sampleRate);
    }

    // Buffers are sized here, off the audio thread, for the longest block announced.
    for (auto& unit : filterUnits)
        if (unit != nullptr)
            unit->growWorkBuffers (samplesPerBlock);

    maxBlockSize = samplesPerBlock;
    setPlayConfigDetails (2, 2, sampleRate, samplesPerBlock);
}

bool Tavrel_PostFilterProc::startPiece (int numSamples) noexcept
{
    // While off, or before initialise, the piece passes untouched.
    if (! postFilterOn || hpLp == nullptr)
        return false;

    hpLp->startPiece (numSamples);
    return true;
}

int Tavrel_PostFilterProc::samplesToStepEnd() const noexcept
{
    // When nothing filters, the full step length comes back, so the stage never shortens the
    // engine's pieces.
    return postFilterOn && hpLp != nullptr ? hpLp->samplesToStepEnd() : LinearGlide::stepSamples;
}

LowCutThenHighCutStep Tavrel_PostFilterProc::filterStep() noexcept
{
    return hpLp->filterStep();
}

void Tavrel_PostFilterProc::parameterChanged (const juce::String& parameterID, float value)
{
    // A non-finite value is dropped before any routing, so the on/off switch and the filter type
    // ignore it too.
    if (! std::isfinite (value))
        return;

    struct Route { const char* id; UnitIndex unit; int setting; };
    static constexpr Route routes[] = {
        { "postfilter_hplp_locut", hpLpUnit, 0 },
        { "postfilter_hplp_hicut", hpLpUnit, 1 },
        { "postfilter_threeband_lowgain", threeBandUnit, 0 },
        { "postfilter_threeband_lowfreq", threeBandUnit, 1 },
        { "postfilter_threeband_midgain", threeBandUnit, 2 },
        { "postfilter_threeband_midfreq", threeBandUnit, 3 },
        { "postfilter_threeband_highgain", threeBandUnit, 4 },
        { "postfilter_threeband_highfreq", threeBandUnit, 5 },
        { "postfilter_svf_cf", svfUnit, 0 },
        { "postfilter_svf_cfmod1", svfUnit, 1 },
        { "postfilter_svf_cfmod2", svfUnit, 2 },
        { "postfilter_svf_reso", svfUnit, 3 },
        { "postfilter_svf_morph", svfUnit, 4 },
        { "postfilter_tilt_tilt", tiltUnit, 0 },
        { "postfilter_tilt_crossfreq", tiltUnit, 1 },
    };

    if (parameterID == "postfilter_onoff")
    {
        // Zero or any negative value switches the stage off.
        postFilterOn = value > 0.0f;
        return;
    }

    if (parameterID == "postfilter_filtertype")
    {
        filterType = EngineCurves::wholePart (value);
        return;
    }

    // The first matching id wins. An unknown id, or a unit not yet built, leaves every setting as
    // it was.
    for (const auto& route : routes)
    {
        if (parameterID == route.id)
        {
            if (auto& unit = filterUnits[route.unit])
                unit->setParameter (route.setting, value);
            return;
        }
    }
}
