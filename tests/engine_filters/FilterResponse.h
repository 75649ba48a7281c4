#pragma once

#include "engine/PostFilterProcBase.h"

#include <complex>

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
}
