/*
 * Builds the demo input by clearing a stereo buffer of lengthSeconds and adding two layers. The
 * first is four clicks half a second apart: both sides, left only, right only, then both sides
 * quieter. The second is a three-note chord from 2 s to 3.2 s with short fades. Each layer adds to
 * what is there and is cut at the buffer's end.
 */
#include "DemoSignal.h"

#include <cmath>

namespace DemoSignal
{
    namespace
    {
        // Short decaying clicks, left, right and centre.
        void addClicks (juce::AudioBuffer<float>& buffer, double sampleRate)
        {
            struct Click
            {
                double time;
                float left;
                float right;
            };

            constexpr Click clicks[] = { { 0.0, 0.8f, 0.8f }, { 0.5, 0.8f, 0.0f }, { 1.0, 0.0f, 0.8f }, { 1.5, 0.6f, 0.6f } };
            // The decay constant is 2 ms, or 96 samples at 48 kHz. A click lasts six of these (576
            // samples), by when exp(-6) leaves about 0.25% of its start.
            const auto decaySamples = sampleRate * 0.002;

            for (const auto& click : clicks)
            {
                const auto start = (int) std::round (click.time * sampleRate);
                // Shortened so that no click writes past the end of the buffer.
                const auto length = juce::jmin ((int) (decaySamples * 6.0), buffer.getNumSamples() - start);

                for (int i = 0; i < length; ++i)
                {
                    // Flipping the sign on every sample makes the click a burst at half the sample
                    // rate rather than a one-signed pulse.
                    const auto envelope = (float) std::exp (-(double) i / decaySamples) * (i % 2 == 0 ? 1.0f : -1.0f);
                    buffer.addSample (0, start + i, click.left * envelope);
                    buffer.addSample (1, start + i, click.right * envelope);
                }
            }
        }

        // An A minor chord with soft edges.
        void addChord (juce::AudioBuffer<float>& buffer, double sampleRate)
        {
            constexpr double frequencies[] = { 220.0, 261.6256, 329.6276 };
            constexpr double startTime = 2.0;
            constexpr double duration = 1.2;
            constexpr double edge = 0.02;
            constexpr float level = 0.18f;

            const auto start = (int) std::round (startTime * sampleRate);
            const auto length = juce::jmin ((int) std::round (duration * sampleRate), buffer.getNumSamples() - start);

            for (int i = 0; i < length; ++i)
            {
                const auto t = (double) i / sampleRate;
                // Linear 20 ms fades: at t = 0.01 s the envelope is 0.5, it is 1 from 0.02 s to
                // 1.18 s, and it reaches 0 at 1.2 s.
                const auto envelope = juce::jmin (1.0, t / edge, (duration - t) / edge);
                double sum = 0.0;

                for (const auto frequency : frequencies)
                    sum += std::sin (juce::MathConstants<double>::twoPi * frequency * t);

                // Three sines sum to at most 3 in size, so peaks stay within 3 × 0.18 = 0.54.
                const auto sample = (float) (envelope * sum) * level;
                buffer.addSample (0, start + i, sample);
                buffer.addSample (1, start + i, sample);
            }
        }
    }

    juce::AudioBuffer<float> create (double sampleRate)
    {
        juce::AudioBuffer<float> buffer (2, (int) std::round (lengthSeconds * sampleRate));
        buffer.clear();
        addClicks (buffer, sampleRate);
        addChord (buffer, sampleRate);
        return buffer;
    }
}
