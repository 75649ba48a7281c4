#pragma once

#include "engine/PostFilter3BandEq.h"
#include "engine/PostFilterProcBase.h"

#include <array>

#include <complex>

// The sample rates each filter is measured at.
inline constexpr double rates[] = { 44100.0, 96000.0 };

// Drives a post-filter unit block by block and measures its steady-state response to sines.
class UnitDriver
{
public:
    explicit UnitDriver (PostFilterProcBase& unitToDrive, int samplesPerBlock = 512);

    // A constant value on each modulation source, and whether the unit is told it is active.
    void setModulation (float sourceOne, float sourceTwo, bool oneOn, bool twoOn);

    // Runs the whole buffer through the unit in blocks of the driver's size.
    void run (juce::AudioBuffer<float>& buffer);

    // Silent blocks until every ramp of the units has reached its target.
    void settle();

    // |output / input| for a sine of the given frequency once the filter has settled; the two
    // channels must agree.
    double gainAt (double hz, double sampleRate);

private:
    PostFilterProcBase& unit;
    int blockSize;
    juce::AudioBuffer<float> modulation;
    bool sourceOneOn = false, sourceTwoOn = false;
};

// The responses the units should have, computed from their formulas.
namespace Expected
{
    using Complex = std::complex<double>;

    struct SvfOutputs
    {
        Complex low, band, high;
    };

    // x + 0.333333 x^3 + 0.133333 x^5
    double tangentSeries (double x);

    // Square root by halving the exponent of the float's bit pattern.
    float fastSqrt (float value);

    // Trapezoidal state-variable filter with integrator gain g and damping term k
    // (hp = x - k bp - lp), at the given frequency.
    SvfOutputs stateVariable (double g, double k, double hz, double sampleRate);

    // Expected and measured gains agree within float processing and measurement error.
    bool close (double measured, double expected);

    // The three-band unit's settings in the order of its setting indices: low gain, low
    // frequency, mid gain, mid frequency, high gain, high frequency (each 0 ... 1).
    using EqSettings = std::array<float, 6>;

    // One section: m0 x + m1 band + m2 low of the state-variable core, per response type.
    Complex sectionResponse (EqSection::Mode mode, double frequency, double dB, double hz, double sampleRate);

    // The three-band unit: low shelf, then bell, then high shelf.
    double threeBandGain (const EqSettings& settings, double hz, double sampleRate);

    // The tilt unit: halved input plus the weighted low and high parts of its one-pole split.
    double tiltGain (double tiltValue, double crossoverValue, double hz, double sampleRate);

    // The state-variable unit's cutoff (50 x 360^v Hz), damping (1 - sqrt v, within 0.005 ... 1)
    // and the output mix of its morph position (fast square roots, as the unit takes them).
    double svfCutoffHz (double value);
    double svfDamping (double value);
    struct SvfMix { double low, band, high; };
    SvfMix svfMix (float morph);
    double svfGain (double cutoffHz, double damping, const SvfMix& mix, double hz, double sampleRate);
}
