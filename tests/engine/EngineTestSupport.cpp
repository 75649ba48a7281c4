/*
 * Works out the engine tests' expected values, builds their test signals, takes their measurements
 * and drives stages the way the engine does. Curves and one-pole coefficients and magnitudes come
 * from their formulas, in double. Signals are written into new stereo buffers, and the
 * measurements read one channel over a half-open range [from, to). Each processBlock overload
 * calls the stage's block start first (where the stage has one), then cuts the block into pieces
 * that end no later than the stage's current step, starting and processing each piece in turn.
 */
#include "EngineTestSupport.h"

#include <cmath>
#include <complex>

namespace EngineTest
{
juce::AudioBuffer<float> impulseAt (int length, int position, bool left, bool right)
{
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    if (left)
        buffer.setSample (0, position, 1.0f);
    if (right)
        buffer.setSample (1, position, 1.0f);
    return buffer;
}

double levelCurve (double v)
{
    // At v = 0 this gives 0 and at v = 1 it gives 19 / 19 = 1; at v = 0.5 it gives (4.472 - 1) /
    // 19 ≈ 0.183.
    return (std::pow (20.0, v) - 1.0) / 19.0;
}

double onePoleCoefficient (double cutoff, double sampleRate)
{
    const double x = juce::MathConstants<double>::pi * cutoff / sampleRate;
    // The first three terms of the series for tan x. For example, at 1000 Hz and 48000 Hz, x ≈
    // 0.06545, t ≈ 0.06554 and g ≈ 0.0615.
    const double t = x + x * x * x / 3.0 + 2.0 * std::pow (x, 5.0) / 15.0;
    return t / (1.0 + t);
}

float onePoleCoefficientInFloat (float cutoff, float sampleRate)
{
    const float inverseRate = 1.0f / sampleRate;
    const float x = 6.283184f * cutoff * inverseRate * 0.5f;
    // The factor (2 / T) T 0.5 is 1 in exact arithmetic, but it is kept so that the float rounding
    // matches the filter's own steps.
    const float t = (0.333333f * x * x * x + 0.133333f * x * x * x * x * x + x) * (2.0f / inverseRate) * inverseRate * 0.5f;
    return t / (t + 1.0f);
}

static std::complex<double> lowPassResponse (double cutoff, double frequency, double sampleRate)
{
    const double g = onePoleCoefficient (cutoff, sampleRate);
    const auto zInverse = std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency / sampleRate);
    // At DC z^-1 = 1, which gives 2g / 2g = 1, so a low-pass passes DC unchanged.
    return g * (1.0 + zInverse) / (1.0 - (1.0 - 2.0 * g) * zInverse);
}

double lowPassMagnitude (double cutoff, double frequency, double sampleRate)
{
    return std::abs (lowPassResponse (cutoff, frequency, sampleRate));
}

double highPassMagnitude (double cutoff, double frequency, double sampleRate)
{
    // The subtraction is done on the complex response before the magnitude is taken; this is not 1
    // - |H_lp|.
    return std::abs (1.0 - lowPassResponse (cutoff, frequency, sampleRate));
}

juce::AudioBuffer<float> sineBurst (int numSamples, double frequency, double sampleRate, float amplitude,
                                    int from, int to, bool left, bool right)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();

    // The range is clamped to the buffer, while the phase still counts from `from`, so a negative
    // `from` makes sample 0 start partway through a cycle.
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
    // An empty or reversed range gives 0 instead of dividing by zero.
    return to > from ? std::sqrt (sum / (to - from)) : 0.0;
}

double sineAmplitude (const juce::AudioBuffer<float>& buffer, int channel, int from, int to,
                      double frequency, double sampleRate)
{
    // Normal equations of y = a sin + b cos + c.
    double m[3][3] = {}, v[3] = {};
    for (int i = from; i < to; ++i)
    {
        // The phase uses the absolute index, so any starting phase is split between the sine and
        // cosine coefficients.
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
            // Subtracting f times the pivot row clears column p below the diagonal, and v is
            // updated in step with it.
            const double f = m[r][p] / m[p][p];
            for (int c = p; c < 3; ++c)
                m[r][c] -= f * m[p][c];
            v[r] -= f * v[p];
        }

    double x[3];
    // Back substitution runs from the last row up, so each x[c] it needs is already solved.
    for (int r = 2; r >= 0; --r)
    {
        double sum = v[r];
        for (int c = r + 1; c < 3; ++c)
            sum -= m[r][c] * x[c];
        x[r] = sum / m[r][r];
    }

    // The constant term x[2] absorbs any DC offset and is left out of the amplitude.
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

void processBlock (Tavrel_InProc& stage, juce::AudioBuffer<float>& buffer, int numSamples)
{
    const float peak = juce::jmax (buffer.getMagnitude (0, 0, numSamples), buffer.getMagnitude (1, 0, numSamples));

    // When startBlock returns false, the buffer is left exactly as it came in.
    if (! stage.startBlock (peak, numSamples))
        return;

    // In pieces as the engine cuts them: each within one step of the gains' glides.
    for (int offset = 0, length = 0; offset < numSamples; offset += length)
    {
        length = juce::jmin (numSamples - offset, stage.samplesToStepEnd());
        // Each piece is given its own peak, not the block's.
        stage.startPiece (length, juce::jmax (buffer.getMagnitude (0, offset, length), buffer.getMagnitude (1, offset, length)));
        stage.filterStep().processBlock (buffer.getWritePointer (0, offset), buffer.getWritePointer (1, offset), length);
    }
}

void processBlock (Tavrel_DelayModeMainProc& stage, juce::AudioBuffer<float>& buffer, int numSamples)
{
    stage.startBlock();

    // In pieces as the engine cuts them: each within one step of the delay time's glide.
    for (int offset = 0, length = 0; offset < numSamples; offset += length)
    {
        length = juce::jmin (numSamples - offset, stage.samplesToStepEnd());
        // Both factors are 1, so no scaling is applied around the delay.
        stage.startPiece (length, 1.0f, 1.0f);
        stage.processPiece (buffer.getWritePointer (0, offset), buffer.getWritePointer (1, offset), length);
    }
}

void processBlock (Tavrel_PostFilterProc& stage, juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int offset = 0, length = 0; offset < numSamples; offset += length)
    {
        length = juce::jmin (numSamples - offset, stage.samplesToStepEnd());

        // The piece is filtered only when startPiece returns true; otherwise its samples stay as
        // they are.
        if (stage.startPiece (length))
            stage.filterStep().processBlock (buffer.getWritePointer (0, offset), buffer.getWritePointer (1, offset), length);
    }
}

int wholeDelay (float seconds, double sampleRate)
{
    // The product is rounded in float before flooring, as the delay does it; for example, 0.5 s at
    // 44100 Hz gives 22050.
    return (int) std::floor (seconds * (float) sampleRate);
}

int echoStart (const juce::AudioBuffer<float>& buffer, int channel, int from, float threshold)
{
    // The scan runs to the buffer's end and returns -1 when no sample passes the threshold.
    for (int i = from; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > threshold)
            return i;
    return -1;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TestPlayHead::getPosition() const
{
    if (! hasPosition)
        return {};

    PositionInfo info;
    // With a position but no tempo, the returned PositionInfo carries no bpm.
    if (hasTempo)
        info.setBpm (bpm);
    return info;
}
}
