#include "FilterResponse.h"

#include "common/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

UnitDriver::UnitDriver (PostFilterProcBase& unitToDrive, int samplesPerBlock)
    : unit (unitToDrive), blockSize (samplesPerBlock), modulation (2, samplesPerBlock)
{
    modulation.clear();
}

void UnitDriver::setModulation (float sourceOne, float sourceTwo, bool oneOn, bool twoOn)
{
    juce::FloatVectorOperations::fill (modulation.getWritePointer (0), sourceOne, blockSize);
    juce::FloatVectorOperations::fill (modulation.getWritePointer (1), sourceTwo, blockSize);
    sourceOneOn = oneOn;
    sourceTwoOn = twoOn;
}

void UnitDriver::run (juce::AudioBuffer<float>& buffer)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        unit.process (buffer.getWritePointer (0, start), buffer.getWritePointer (1, start), modulation,
                      sourceOneOn, sourceTwoOn, juce::jmin (blockSize, buffer.getNumSamples() - start));
}

void UnitDriver::settle()
{
    // The longest ramp is 0.0005 s x rate blocks: 192 at 384 kHz.
    juce::AudioBuffer<float> silence (2, blockSize);

    for (int block = 0; block < 200; ++block)
    {
        silence.clear();
        run (silence);
    }
}

namespace
{
    // Amplitude of the component at hz over [from, from + length), by correlation.
    double amplitudeAt (const float* samples, int from, int length, double hz, double sampleRate)
    {
        Expected::Complex sum;

        for (int i = from; i < from + length; ++i)
            sum += (double) samples[i] * std::polar (1.0, -juce::MathConstants<double>::twoPi * hz * i / sampleRate);

        return 2.0 * std::abs (sum) / length;
    }
}

double UnitDriver::gainAt (double hz, double sampleRate)
{
    settle();

    // Half a second to settle, then a window of a whole number of cycles.
    const int settleSamples = (int) (0.5 * sampleRate);
    const double cycles = std::max (20.0, std::ceil (0.25 * hz));
    const int window = (int) std::lround (cycles * sampleRate / hz);

    const auto input = TestSignals::sine (settleSamples + window, hz, sampleRate);
    auto output = input;
    run (output);

    const double inputAmplitude = amplitudeAt (input.getReadPointer (0), settleSamples, window, hz, sampleRate);
    const double left = amplitudeAt (output.getReadPointer (0), settleSamples, window, hz, sampleRate) / inputAmplitude;
    const double right = amplitudeAt (output.getReadPointer (1), settleSamples, window, hz, sampleRate) / inputAmplitude;

    if (left != right)
        ADD_FAILURE() << "left and right differ at " << hz << " Hz: " << left << " and " << right;

    return left;
}

namespace Expected
{
double tangentSeries (double x)
{
    return x + 0.333333 * x * x * x + 0.133333 * x * x * x * x * x;
}

float fastSqrt (float value)
{
    std::int32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    bits = (bits >> 1) + 0x1FC00000;
    float result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

SvfOutputs stateVariable (double g, double k, double hz, double sampleRate)
{
    // Each trapezoidal integrator g (1 + z^-1) / (1 - z^-1) is 1 / s with s = j tan (w / 2) / g.
    const Complex s (0.0, std::tan (juce::MathConstants<double>::pi * hz / sampleRate) / g);
    const Complex denominator = s * s + k * s + 1.0;
    return { 1.0 / denominator, s / denominator, s * s / denominator };
}

bool close (double measured, double expected)
{
    return std::abs (measured - expected) <= 0.002 * std::abs (expected) + 2.0e-5;
}
}
