#include "EngineTestSupport.h"

#include <cmath>
#include <complex>

namespace EngineTest
{
double levelCurve (double v)
{
    return (std::pow (20.0, v) - 1.0) / 19.0;
}

double onePoleCoefficient (double cutoff, double sampleRate)
{
    const double x = juce::MathConstants<double>::pi * cutoff / sampleRate;
    const double t = x + x * x * x / 3.0 + 2.0 * std::pow (x, 5.0) / 15.0;
    return t / (1.0 + t);
}

static std::complex<double> lowPassResponse (double cutoff, double frequency, double sampleRate)
{
    const double g = onePoleCoefficient (cutoff, sampleRate);
    const auto zInverse = std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency / sampleRate);
    return g * (1.0 + zInverse) / (1.0 - (1.0 - 2.0 * g) * zInverse);
}

double lowPassMagnitude (double cutoff, double frequency, double sampleRate)
{
    return std::abs (lowPassResponse (cutoff, frequency, sampleRate));
}

double highPassMagnitude (double cutoff, double frequency, double sampleRate)
{
    return std::abs (1.0 - lowPassResponse (cutoff, frequency, sampleRate));
}

juce::AudioBuffer<float> sineBurst (int numSamples, double frequency, double sampleRate, float amplitude,
                                    int from, int to, bool left, bool right)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();

    for (int i = juce::jmax (0, from); i < juce::jmin (to, numSamples); ++i)
    {
        const auto value = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (i - from) / sampleRate);
        if (left)
            buffer.setSample (0, i, value);
        if (right)
            buffer.setSample (1, i, value);
    }

    return buffer;
}

double rms (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    return to > from ? std::sqrt (sum / (to - from)) : 0.0;
}

double sineAmplitude (const juce::AudioBuffer<float>& buffer, int channel, int from, int to,
                      double frequency, double sampleRate)
{
    // Normal equations of y = a sin + b cos + c.
    double m[3][3] = {}, v[3] = {};
    for (int i = from; i < to; ++i)
    {
        const double phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        const double basis[3] = { std::sin (phase), std::cos (phase), 1.0 };
        for (int r = 0; r < 3; ++r)
        {
            v[r] += basis[r] * buffer.getSample (channel, i);
            for (int c = 0; c < 3; ++c)
                m[r][c] += basis[r] * basis[c];
        }
    }

    // Gaussian elimination; the matrix is symmetric positive definite.
    for (int p = 0; p < 3; ++p)
        for (int r = p + 1; r < 3; ++r)
        {
            const double f = m[r][p] / m[p][p];
            for (int c = p; c < 3; ++c)
                m[r][c] -= f * m[p][c];
            v[r] -= f * v[p];
        }

    double x[3];
    for (int r = 2; r >= 0; --r)
    {
        double sum = v[r];
        for (int c = r + 1; c < 3; ++c)
            sum -= m[r][c] * x[c];
        x[r] = sum / m[r][r];
    }

    return std::hypot (x[0], x[1]);
}

int peakIndex (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
            best = i;
    return best;
}

void processBlock (VekFxProcessorBase& stage, juce::AudioBuffer<float>& buffer, int numSamples)
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> modulation (2, juce::jmax (1, numSamples));
    modulation.clear();
    bool sourceOneOn = false, sourceTwoOn = false;
    stage.processStage (buffer, midi, modulation, &sourceOneOn, &sourceTwoOn, numSamples);
}

void processInBlocks (VekFxProcessorBase& stage, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> modulation (2, blockSize);
    modulation.clear();
    bool sourceOneOn = false, sourceTwoOn = false;

    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
        stage.processStage (block, midi, modulation, &sourceOneOn, &sourceTwoOn, n);
    }
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TestPlayHead::getPosition() const
{
    if (! hasPosition)
        return {};

    PositionInfo info;
    if (hasTempo)
        info.setBpm (bpm);
    return info;
}
}
