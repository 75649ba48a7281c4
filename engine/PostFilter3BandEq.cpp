/*
 * Runs each stereo channel through a low shelf, a mid bell and a high shelf in series, each a
 * trapezoidal state-variable section whose corner and gain glide towards new settings. process
 * cuts a block into the glide's pieces. For each piece, a section moves its glides on and
 * recomputes its coefficients only when something changed, then filters the piece. setParameter
 * maps 0-to-1 settings to glide targets, and setSampleRate marks every section's coefficients for
 * recomputation.
 */
#include "PostFilter3BandEq.h"

#include "engine/EngineLimits.h"
#include "engine/FilterMath.h"

namespace
{
    // Length of the corner and gain glides, in seconds.
    constexpr double bandRampSeconds = 0.0004;
}

EqSection::EqSection (Mode responseMode) noexcept
    : mode (responseMode)
{
    // A fresh section glides its corner from 4000 to 8000 Hz over its first samples.
    frequencyRamp.target = frequency;
    frequencyRamp.setLength (LinearGlide::lengthFor (EngineLimits::defaultSampleRate, bandRampSeconds));
    frequencyRamp.setTarget (8000.0f);
    gainRamp.setLength (LinearGlide::lengthFor (EngineLimits::defaultSampleRate, bandRampSeconds));
}

void EqSection::setSampleRate (float newRate) noexcept
{
    frequencyRamp.setLength (LinearGlide::lengthFor (newRate, bandRampSeconds));
    sampleRate = newRate;
    inverseSampleRate = 1.0f / newRate;
    coefficientsDirty = true;
}

void EqSection::clear() noexcept
{
    ic1eq = ic2eq = 0.0f;
}

void EqSection::process (float* samples, int numSamples) noexcept
{
    // A state made non-finite by bad input goes back to rest before the piece, so it does not
    // carry into every later sample.
    FilterMath::restIfNotFinite (ic1eq);
    FilterMath::restIfNotFinite (ic2eq);

    if (advanceRamps (numSamples))
        updateCoefficients();

    float s1 = ic1eq, s2 = ic2eq;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        const float d = x - s2;
        const float band = a1 * s1 + a2 * d;
        const float low = s2 + a2 * s1 + a3 * d;
        // Each integrator state becomes twice its new output minus its old value; the bias keeps
        // it away from denormals.
        s1 = 2.0f * band - s1 + denormalBias;
        s2 = 2.0f * low - s2 + denormalBias;
        samples[i] = m0 * x + m1 * band + m2 * low;
    }

    ic1eq = s1;
    ic2eq = s2;
}

// Moves the glides on by the piece; false when nothing has changed since the last coefficients.
bool EqSection::advanceRamps (int numSamples) noexcept
{
    // A moving corner gives its glided value. Otherwise the corner sits at its target, which still
    // needs new coefficients when only the gain moves or the rate has changed.
    if (frequencyRamp.isMoving())
        frequency = frequencyRamp.advance (numSamples);
    else if (gainRamp.isMoving() || coefficientsDirty)
        frequency = frequencyRamp.target;
    else
        return false;

    gain = gainRamp.advance (numSamples);
    return true;
}

void EqSection::updateCoefficients() noexcept
{
    const float t = FilterMath::tangentSeries (3.1415927f * frequency * inverseSampleRate);
    // gain holds dB / 40, so A^2 is the linear amplitude: +12 dB is gain 0.3, A about 2.0 and A^2
    // about 4.0.
    const float amplitude = std::pow (10.0f, gain);
    const float amplitudeSquared = amplitude * amplitude;
    float g = t;
    float k = 1.0f / q;

    switch (mode)
    {
        case lowPass:   m0 = 0.0f; m1 = 0.0f;      m2 = 1.0f;  break;
        case bandPass:  m0 = 0.0f; m1 = 1.0f;      m2 = 0.0f;  break;
        case highPass:  m0 = 1.0f; m1 = -k;        m2 = -1.0f; break;
        case notch:     m0 = 1.0f; m1 = -k;        m2 = 0.0f;  break;
        case peak:      m0 = 1.0f; m1 = -k;        m2 = -2.0f; break;
        case allPass:   m0 = 1.0f; m1 = -2.0f * k; m2 = 0.0f;  break;

        case bell:
            k = 1.0f / (q * amplitude);
            m0 = 1.0f;
            m1 = k * (amplitudeSquared - 1.0f);
            m2 = 0.0f;
            break;

        case lowShelf:
            // At DC the band output is 0 and the low output passes the input, so the gain there is
            // m0 + m2 = A^2; well above the corner only m0 = 1 remains.
            g = t / FilterMath::fastSqrt (amplitude);
            m0 = 1.0f;
            m1 = k * (amplitude - 1.0f);
            m2 = amplitudeSquared - 1.0f;
            break;

        // The mirror of the low shelf: A^2 well above the corner, unity at DC.
        case highShelf:
            g = t * FilterMath::fastSqrt (amplitude);
            m0 = amplitudeSquared;
            m1 = k * (1.0f - amplitude) * amplitude;
            m2 = 1.0f - amplitudeSquared;
            break;
    }

    a1 = 1.0f / (g * (g + k) + 1.0f);
    a2 = g * a1;
    a3 = g * a2;
    coefficientsDirty = false;
}

void PostFilter3BandEq::process (float* left, float* right, juce::AudioBuffer<float>&, bool, bool, int numSamples)
{
    // Each piece runs all six sections in turn, low then mid then high on each channel, so every
    // section sees its glides advanced by the same piece lengths.
    LinearGlide::forEachPiece (numSamples, [&] (int offset, int length)
    {
        lowLeft.process (left + offset, length);
        lowRight.process (right + offset, length);
        midLeft.process (left + offset, length);
        midRight.process (right + offset, length);
        highLeft.process (left + offset, length);
        highRight.process (right + offset, length);
    });
}

void PostFilter3BandEq::setSampleRate (float newRate)
{
    // A rate that FilterMath rejects leaves the previous rate and coefficients in place.
    if (! FilterMath::isUsableSampleRate (newRate))
        return;

    sampleRate = newRate;

    for (auto* section : { &highLeft, &highRight, &midLeft, &midRight, &lowLeft, &lowRight })
        section->setSampleRate (newRate);
}

void PostFilter3BandEq::clear()
{
    // Empties the filter states only; the glides keep their positions.
    for (auto* section : { &highLeft, &highRight, &midLeft, &midRight, &lowLeft, &lowRight })
        section->clear();
}

void PostFilter3BandEq::setParameter (int index, float value)
{
    switch (index)
    {
        case 0: setBandGain (lowLeft, lowRight, value); break;
        // f = exp (s value + o) sweeps each range logarithmically: here value 0 gives 30 Hz, 1
        // gives 400 Hz and 0.5 gives sqrt (30 * 400), about 110 Hz.
        case 1: setBandFrequency (lowLeft, lowRight, std::exp (2.5902672f * value + 3.4011974f)); break;
        case 2: setBandGain (midLeft, midRight, value); break;
        case 3: setBandFrequency (midLeft, midRight, std::exp (3.2188754f * value + 5.2983174f)); break;
        case 4: setBandGain (highLeft, highRight, value); break;
        case 5: setBandFrequency (highLeft, highRight, std::exp (1.5686159f * value + 7.824046f)); break;
        default: break;
    }
}

// -24 to +24 dB, held as dB / 40 so that 10^gain is the shelf and bell amplitude A.
void PostFilter3BandEq::setBandGain (EqSection& leftSection, EqSection& rightSection, float value) noexcept
{
    // Value 0.5 is 0 dB (gain 0), 1 is +24 dB (gain 0.6) and 0 is -24 dB (gain -0.6).
    const float gain = (48.0f * value - 24.0f) / 40.0f;
    leftSection.gainRamp.setTarget (gain);
    rightSection.gainRamp.setTarget (gain);
}

void PostFilter3BandEq::setBandFrequency (EqSection& leftSection, EqSection& rightSection, float hz) noexcept
{
    leftSection.frequencyRamp.setTarget (hz);
    rightSection.frequencyRamp.setTarget (hz);
}
