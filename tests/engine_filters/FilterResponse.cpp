/*
 * Drives a PostFilterProcBase in fixed-size blocks with constant modulation, and measures its
 * steady-state gain at one frequency. It first lets glides settle on silence, then correlates a
 * sine's input and output over whole cycles. The Expected functions rebuild the matching responses
 * from a trapezoidal state-variable filter. They use a truncated tangent series and a bit-level
 * square root in place of exact ones.
 */
#include "FilterResponse.h"

#include "common/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

UnitDriver::UnitDriver (PostFilterProcBase& unitToDrive, int samplesPerBlock)
    : unit (unitToDrive), blockSize (samplesPerBlock), modulation (2, samplesPerBlock)
{
    // The modulation buffer is passed to every process call, so it holds zeros until setModulation
    // fills it.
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
    // Passes a shorter last chunk, so 1000 samples with blocks of 512 run as 512 then 488. No
    // chunk exceeds the modulation buffer's length, and channels 0 and 1 must exist.
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        unit.process (buffer.getWritePointer (0, start), buffer.getWritePointer (1, start), modulation,
                      sourceOneOn, sourceTwoOn, juce::jmin (blockSize, buffer.getNumSamples() - start));
}

void UnitDriver::settle()
{
    // The longest glide is 0.0005 s x rate steps of 512 samples: 192 at 384 kHz.
    juce::AudioBuffer<float> silence (2, blockSize);

    // The count is fixed at 200 x 512 samples whatever the block size, so smaller blocks mean more
    // calls but the same settling length.
    for (int done = 0; done < 200 * 512; done += blockSize)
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

        // A sine of amplitude A over whole cycles correlates to about A x length / 2, so the
        // factor 2 / length returns A.
        return 2.0 * std::abs (sum) / length;
    }
}

double UnitDriver::gainAt (double hz, double sampleRate)
{
    settle();

    // Half a second to settle, then a window of a whole number of cycles.
    const int settleSamples = (int) (0.5 * sampleRate);
    // At 1 kHz and 48 kHz this gives 250 cycles and a 12000-sample window after 24000 settling
    // samples. At or below 80 Hz the floor of 20 cycles applies.
    const double cycles = std::max (20.0, std::ceil (0.25 * hz));
    const int window = (int) std::lround (cycles * sampleRate / hz);

    const auto input = TestSignals::sine (settleSamples + window, hz, sampleRate);
    auto output = input;
    run (output);

    const double inputAmplitude = amplitudeAt (input.getReadPointer (0), settleSamples, window, hz, sampleRate);
    const double left = amplitudeAt (output.getReadPointer (0), settleSamples, window, hz, sampleRate) / inputAmplitude;
    const double right = amplitudeAt (output.getReadPointer (1), settleSamples, window, hz, sampleRate) / inputAmplitude;

    // Exact comparison, since both channels are expected to be processed identically; only the
    // left gain is returned.
    if (left != right)
        ADD_FAILURE() << "left and right differ at " << hz << " Hz: " << left << " and " << right;

    return left;
}

namespace Expected
{
double tangentSeries (double x)
{
    // Truncated series for tan: at x = 0.1 it gives 0.1003347, matching tan, but it falls ever
    // further below tan as x nears pi / 2, that is, as cutoffs near Nyquist.
    return x + 0.333333 * x * x * x + 0.133333 * x * x * x * x * x;
}

float fastSqrt (float value)
{
    std::int32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    // Approximates a square root by shifting the bit pattern right by one and adding a constant
    // offset, so results are close to, but not equal to, std::sqrt.
    bits = (bits >> 1) + 0x1FC00000;
    float result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

SvfOutputs stateVariable (double g, double k, double hz, double sampleRate)
{
    // Each trapezoidal integrator g (1 + z^-1) / (1 - z^-1) is 1 / s with s = j tan (w / 2) / g.
    const Complex s (0.0, std::tan (juce::MathConstants<double>::pi * hz / sampleRate) / g);
    // With k as damping, low = 1 / D, band = s / D and high = s^2 / D.
    const Complex denominator = s * s + k * s + 1.0;
    return { 1.0 / denominator, s / denominator, s * s / denominator };
}

bool close (double measured, double expected)
{
    // The tolerance is 0.2 % of the expected value plus 2e-5, so expected 1.0 allows 0.00202 and
    // expected 0 allows 2e-5.
    return std::abs (measured - expected) <= 0.002 * std::abs (expected) + 2.0e-5;
}

Complex sectionResponse (EqSection::Mode mode, double frequency, double dB, double hz, double sampleRate)
{
    constexpr double sectionQ = 0.707;
    const double t = tangentSeries (juce::MathConstants<double>::pi * frequency / sampleRate);
    // a = 10^(dB / 40), so a^2 is the linear gain: 6 dB gives a of about 1.41 and a^2 of about 2.
    const double a = std::pow (10.0, dB / 40.0);
    const double rootA = fastSqrt ((float) a);
    const double k = 1.0 / sectionQ;

    struct Mix { double g, k, m0, m1, m2; };
    const Mix mixes[] = {
        { t, k, 0, 0, 1 },                                     // low-pass
        { t, k, 0, 1, 0 },                                     // band-pass
        { t, k, 1, -k, -1 },                                   // high-pass
        { t, k, 1, -k, 0 },                                    // notch
        { t, k, 1, -k, -2 },                                   // peak
        { t, k, 1, -2 * k, 0 },                                // all-pass
        { t, 1.0 / (sectionQ * a), 1, (a * a - 1) / (sectionQ * a), 0 }, // bell
        { t / rootA, k, 1, k * (a - 1), a * a - 1 },           // low shelf
        { t * rootA, k, a * a, k * (1 - a) * a, 1 - a * a },   // high shelf
    };

    // The mode's integer value indexes the table, so the row order must follow the order of
    // EqSection::Mode.
    const auto& m = mixes[(int) mode];
    const auto outputs = stateVariable (m.g, m.k, hz, sampleRate);
    return m.m0 + m.m1 * outputs.band + m.m2 * outputs.low;
}

double threeBandGain (const EqSettings& s, double hz, double sampleRate)
{
    // Values 0 to 1 map to -24 to +24 dB, with 0.5 flat. The frequencies span 30 to 400 Hz, 200 to
    // 5000 Hz and 2500 to 12000 Hz exponentially.
    const auto gainDb = [] (double value) { return 48.0 * value - 24.0; };
    const double low = 30.0 * std::pow (400.0 / 30.0, (double) s[1]);
    const double mid = 200.0 * std::pow (25.0, (double) s[3]);
    const double high = 2500.0 * std::pow (4.8, (double) s[5]);
    return std::abs (sectionResponse (EqSection::lowShelf, low, gainDb (s[0]), hz, sampleRate)
                     * sectionResponse (EqSection::bell, mid, gainDb (s[2]), hz, sampleRate)
                     * sectionResponse (EqSection::highShelf, high, gainDb (s[4]), hz, sampleRate));
}

// y[n] = (K - w) / (K + w) y[n-1] + 2w / (K + w) x[n], with K = 3 x rate; the boosted side weighs
// 2^(|t| / 6), the cut side its inverse.
double tiltGain (double tiltValue, double crossoverValue, double hz, double sampleRate)
{
    const double w = juce::MathConstants<double>::twoPi * 100.0 * std::pow (120.0, crossoverValue);
    const double k = 3.0 * sampleRate;
    const double input = 2.0 * w / (k + w);
    const double feedback = (k - w) / (k + w);
    const auto zInverse = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / sampleRate);
    const auto low = input / (1.0 - feedback * zInverse);
    // t runs from -6 to 6. At tilt 0.5 both weights are 1, and low plus (1 - low) makes the gain
    // exactly 1. At DC with tilt 1, low is 1 and the gain is 0.5 x (1 + 0.5) = 0.75.
    const double t = 12.0 * (tiltValue - 0.5);
    const double lowWeight = std::pow (2.0, -t / 6.0), highWeight = std::pow (2.0, t / 6.0);
    return std::abs (0.5 * (1.0 + lowWeight * low + highWeight * (1.0 - low)));
}

double svfCutoffHz (double value) { return 50.0 * std::pow (360.0, value); }

// Value 0 gives damping 1, and value 1 gives 0, raised to 0.005 by the clamp.
double svfDamping (double value) { return juce::jlimit (0.005, 1.0, 1.0 - std::sqrt (value)); }

SvfMix svfMix (float m)
{
    const auto root = [] (float v) { return (double) juce::jlimit (0.0f, 1.0f, fastSqrt (v)); };
    if (m <= 0.0f) return { 1, 0, 0 };
    // Crossfades low to band to high with square-root weights: m = 0.25 gives about 0.707 for both
    // low and band, and exactly 0.5 is band only.
    if (m < 0.5f) return { root (1 - 2 * m), root (2 * m), 0 };
    if (m == 0.5f) return { 0, 1, 0 };
    if (m < 1.0f) return { 0, root (1 - 2 * (m - 0.5f)), root (2 * (m - 0.5f)) };
    return { 0, 0, 1 };
}

double svfGain (double cutoffHz, double damping, const SvfMix& mix, double hz, double sampleRate)
{
    const double g = tangentSeries (juce::MathConstants<double>::pi * cutoffHz / sampleRate);
    const auto outputs = stateVariable (g, 2.0 * damping, hz, sampleRate);
    return std::abs (mix.low * outputs.low + mix.band * outputs.band + mix.high * outputs.high);
}
}
